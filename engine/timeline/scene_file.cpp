#include "engine/timeline/scene_file.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/core/asked_names.h"
#include "engine/core/log.h"
#include "engine/scene/particles.h"
#include "engine/scene/progress_bar.h"
#include "engine/scene/sprite.h"
#include "engine/timeline/scene_json.h"
#include "engine/ui/button.h"

namespace engine {
namespace {

struct Loader {
    std::string file;
    std::vector<std::string> embedding;  // files being loaded, to refuse cycles

    void warn(const char* field, const std::string& node) {
        logWarning("scene file %s: node \"%s\": field \"%s\" has the wrong type", file.c_str(), node.c_str(), field);
    }

    Node* makeNode(json_t* j, int depth) {
        std::string type = "Node";
        if (json_t* t = json_object_get(j, "type"); json_is_string(t)) type = json_string_value(t);
        std::string name;
        if (json_t* n = json_object_get(j, "name"); json_is_string(n)) name = json_string_value(n);
        json_t* image = json_object_get(j, "image");
        std::string imageFile = json_is_string(image) ? json_string_value(image) : "";

        Node* node = nullptr;
        if (type == "Sprite") {
            node = imageFile.empty() ? Sprite::create() : Sprite::create(imageFile);
        } else if (type == "Button") {
            node = Button::create(imageFile);
        } else if (type == "Particles") {
            json_t* p = json_object_get(j, "particle");
            node = Particles::create(json_is_string(p) ? json_string_value(p) : "");
        } else if (type == "ProgressBar") {
            node = ProgressBar::create(Sprite::create(imageFile));
            if (!node) node = Node::create();
        } else {
            if (type != "Node")
                logWarning("scene file %s: node \"%s\": unknown type \"%s\"", file.c_str(), name.c_str(), type.c_str());
            node = Node::create();
        }
        node->setName(name);
        apply(node, j, name, depth);
        return node;
    }

    void apply(Node* node, json_t* j, const std::string& name, int depth) {
        Vec2 v;
        if (json_t* f = json_object_get(j, "position")) {
            if (scenejson::readVec2(f, v))
                node->setPosition(v);
            else
                warn("position", name);
        }
        if (json_t* f = json_object_get(j, "anchor")) {
            if (scenejson::readVec2(f, v))
                node->setAnchorPoint(v);
            else
                warn("anchor", name);
        }
        if (json_t* f = json_object_get(j, "rect")) {
            auto* sprite = dynamic_cast<Sprite*>(node);
            if (json_is_array(f) && json_array_size(f) == 4 && sprite) {
                float r[4];
                bool ok = true;
                for (size_t i = 0; i < 4; ++i) {
                    json_t* e = json_array_get(f, i);
                    ok = ok && json_is_number(e);
                    r[i] = ok ? static_cast<float>(json_number_value(e)) : 0;
                }
                if (ok)
                    sprite->setTextureRect({r[0], r[1], r[2], r[3]});
                else
                    warn("rect", name);
            } else {
                warn("rect", name);
            }
        }
        if (json_t* f = json_object_get(j, "size")) {
            if (scenejson::readVec2(f, v))
                node->setContentSize({v.x, v.y});
            else
                warn("size", name);
        }
        if (json_t* f = json_object_get(j, "scale")) {
            float sx, sy;
            if (scenejson::readScale(f, sx, sy))
                node->setScale(sx, sy);
            else
                warn("scale", name);
        }
        if (json_t* f = json_object_get(j, "rotation")) {
            if (json_is_number(f))
                node->setRotation(static_cast<float>(json_number_value(f)));
            else
                warn("rotation", name);
        }
        if (json_t* f = json_object_get(j, "visible")) {
            if (json_is_boolean(f))
                node->setVisible(json_is_true(f));
            else
                warn("visible", name);
        }
        if (json_t* f = json_object_get(j, "opacity")) {
            if (json_is_number(f))
                node->setOpacity(static_cast<uint8_t>(std::clamp(json_number_value(f), 0.0, 255.0)));
            else
                warn("opacity", name);
        }
        if (json_t* f = json_object_get(j, "color")) {
            if (json_is_array(f) && json_array_size(f) == 3) {
                uint8_t c[3];
                for (size_t i = 0; i < 3; ++i) {
                    json_t* e = json_array_get(f, i);
                    c[i] = json_is_number(e) ? static_cast<uint8_t>(std::clamp(json_number_value(e), 0.0, 255.0)) : 255;
                }
                node->setColor({c[0], c[1], c[2]});
            } else {
                warn("color", name);
            }
        }
        if (json_t* f = json_object_get(j, "z")) {
            if (json_is_integer(f))
                node->setLocalZOrder(static_cast<int>(json_integer_value(f)));
            else
                warn("z", name);
        }
        if (json_t* f = json_object_get(j, "globalZ")) {
            if (json_is_number(f))
                node->setGlobalZOrder(static_cast<float>(json_number_value(f)));
            else
                warn("globalZ", name);
        }
        if (json_t* f = json_object_get(j, "tag")) {
            if (json_is_integer(f))
                node->setTag(static_cast<int>(json_integer_value(f)));
            else
                warn("tag", name);
        }
        if (json_t* f = json_object_get(j, "file")) {
            if (json_is_string(f))
                embed(node, json_string_value(f), depth);
            else
                warn("file", name);
        }
        if (json_t* kids = json_object_get(j, "children")) {
            if (!json_is_array(kids)) {
                warn("children", name);
            } else if (depth + 1 > SceneFile::kMaxDepth) {
                logWarning("scene file %s: nodes nested deeper than %d", file.c_str(), SceneFile::kMaxDepth);
            } else {
                size_t i;
                json_t* k;
                json_array_foreach(kids, i, k) {
                    if (!json_is_object(k)) {
                        warn("children", name);
                        continue;
                    }
                    Node* child = makeNode(k, depth + 1);
                    node->addChild(child, child->getLocalZOrder());
                }
            }
        }
    }

    void embed(Node* node, const std::string& embedded, int depth) {
        for (const auto& f : embedding)
            if (f == embedded) {
                logWarning("scene file %s embeds itself through %s", file.c_str(), embedded.c_str());
                return;
            }
        if (depth + 1 > SceneFile::kMaxDepth) return;
        json_t* root = scenejson::loadFile(embedded);
        if (!root) return;
        std::string outer = file;
        file = embedded;
        embedding.push_back(embedded);
        Node* inner = makeNode(json_object_get(root, "root"), depth + 1);
        embedding.pop_back();
        file = outer;
        json_decref(root);
        if (inner->getContentSize().width > 0 || inner->getContentSize().height > 0)
            if (node->getContentSize().width == 0 && node->getContentSize().height == 0)
                node->setContentSize(inner->getContentSize());
        std::vector<Node*> kids(inner->getChildren().begin(), inner->getChildren().end());
        for (Node* k : kids) {
            k->retain();
            inner->removeChild(k, false);
            node->addChild(k, k->getLocalZOrder());
            k->release();
        }
    }
};

// While names are noted: every node a scene file made, with the file and its
// path below the file's root, so that a lookup the game makes names the file's node.
using Origins = SceneFile::Origins;

Origins& origins() { return Origins::current(); }

void rememberBelow(Node* node, const std::string& file, const std::string& path) {
    for (Node* c : node->getChildren()) {
        const std::string p = path.empty() ? c->getName() : path + "/" + c->getName();
        origins().byNode[c] = {WeakRef<Node>(c), file, p};
        rememberBelow(c, file, p);
    }
}

void remember(Node* root, const std::string& file) {
    Origins& o = origins();
    if (o.byNode.size() >= o.pruneAt) {
        std::erase_if(o.byNode, [](const auto& entry) { return entry.second.node.get() == nullptr; });
        o.pruneAt = std::max<size_t>(1024, 2 * o.byNode.size());
    }
    rememberBelow(root, file, "");
}

}  // namespace

Node* SceneFile::load(const std::string& file) {
    asked::note(AskedKind::SceneFile, file);
    json_t* root = scenejson::loadFile(file);
    if (!root) return nullptr;
    Loader loader{file, {file}};
    Node* node = loader.makeNode(json_object_get(root, "root"), 0);
    json_decref(root);
    if (asked::isOn()) remember(node, file);
    return node;
}

void SceneFile::noteAskedNode(const Node* node) {
    if (!node || !asked::isOn()) return;
    auto it = origins().byNode.find(node);
    if (it == origins().byNode.end() || it->second.node.get() != node) return;
    asked::note(AskedKind::Node, it->second.file + ":" + it->second.path);
}

}  // namespace engine
