#include "engine/timeline/timeline.h"

#include <cmath>
#include <limits>
#include <map>

#include "engine/core/asked_names.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/timeline/scene_json.h"

namespace engine {

struct Timeline::Data {
    enum class Property { Position, Scale, Rotation, Opacity, Visible, Image };
    struct Key {
        int frame;
        float a = 0, b = 0;  // numbers: position x,y / scale x,y / rotation / opacity / visible
        std::string image;
        bool tween = true;
    };
    struct Track {
        std::string path;
        Property property;
        std::vector<Key> keys;
    };
    struct Animation {
        int start, end;
    };
    int frameRate = 60;
    std::map<std::string, Animation> animations;
    std::vector<Track> tracks;
};

namespace {

bool parseProperty(const std::string& s, Timeline::Data::Property& p) {
    using P = Timeline::Data::Property;
    static const std::map<std::string, P> names = {{"position", P::Position}, {"scale", P::Scale},
                                                   {"rotation", P::Rotation}, {"opacity", P::Opacity},
                                                   {"visible", P::Visible},   {"image", P::Image}};
    auto it = names.find(s);
    if (it == names.end()) return false;
    p = it->second;
    return true;
}

bool parseKey(json_t* j, Timeline::Data::Property p, Timeline::Data::Key& k) {
    using P = Timeline::Data::Property;
    json_t* frame = json_object_get(j, "frame");
    json_t* value = json_object_get(j, "value");
    if (!json_is_integer(frame) || !value) return false;
    k.frame = static_cast<int>(json_integer_value(frame));
    if (json_t* tw = json_object_get(j, "tween"); json_is_boolean(tw)) k.tween = json_is_true(tw);
    Vec2 v;
    switch (p) {
        case P::Position:
            if (!scenejson::readVec2(value, v)) return false;
            k.a = v.x, k.b = v.y;
            return true;
        case P::Scale:
            return scenejson::readScale(value, k.a, k.b);
        case P::Rotation:
        case P::Opacity:
            if (!json_is_number(value)) return false;
            k.a = static_cast<float>(json_number_value(value));
            return true;
        case P::Visible:
            if (!json_is_boolean(value)) return false;
            k.a = json_is_true(value) ? 1 : 0;
            k.tween = false;
            return true;
        case P::Image:
            if (!json_is_string(value)) return false;
            k.image = json_string_value(value);
            k.tween = false;
            return true;
    }
    return false;
}

// Cached per file so that the many nodes that attach the same file share one parse.
std::map<std::string, std::shared_ptr<const Timeline::Data>>& cache() {
    return Timeline::ParsedFiles::current().byName;
}

std::shared_ptr<const Timeline::Data> parse(const std::string& file) {
    auto it = cache().find(file);
    if (it != cache().end()) return it->second;
    json_t* root = scenejson::loadFile(file);
    if (!root) return nullptr;
    auto data = std::make_shared<Timeline::Data>();
    if (json_t* r = json_object_get(root, "frameRate"); json_is_integer(r) && json_integer_value(r) > 0)
        data->frameRate = static_cast<int>(json_integer_value(r));
    size_t i;
    json_t* a;
    json_array_foreach(json_object_get(root, "animations"), i, a) {
        json_t* name = json_object_get(a, "name");
        json_t* start = json_object_get(a, "start");
        json_t* end = json_object_get(a, "end");
        if (!json_is_string(name) || !json_is_integer(start) || !json_is_integer(end) ||
            json_integer_value(end) < json_integer_value(start)) {
            logWarning("scene file %s: animation %zu is malformed", file.c_str(), i);
            continue;
        }
        data->animations[json_string_value(name)] = {static_cast<int>(json_integer_value(start)),
                                                     static_cast<int>(json_integer_value(end))};
    }
    json_t* t;
    json_array_foreach(json_object_get(root, "tracks"), i, t) {
        Timeline::Data::Track track;
        json_t* node = json_object_get(t, "node");
        json_t* prop = json_object_get(t, "property");
        if ((node && !json_is_string(node)) || !json_is_string(prop) ||
            !parseProperty(json_string_value(prop), track.property)) {
            logWarning("scene file %s: track %zu is malformed", file.c_str(), i);
            continue;
        }
        track.path = node ? json_string_value(node) : "";
        size_t k;
        json_t* key;
        json_array_foreach(json_object_get(t, "keys"), k, key) {
            Timeline::Data::Key parsed;
            if (parseKey(key, track.property, parsed))
                track.keys.push_back(parsed);
            else
                logWarning("scene file %s: track %zu key %zu is malformed", file.c_str(), i, k);
        }
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const auto& x, const auto& y) { return x.frame < y.frame; });
        if (!track.keys.empty()) data->tracks.push_back(std::move(track));
    }
    json_decref(root);
    cache()[file] = data;
    return data;
}

// The screen a node is shown on: its scene's, or "" while it is in none (being built).
std::string screenOf(const Node* node) {
    while (node && node->getParent()) node = node->getParent();
    const auto* scene = dynamic_cast<const Scene*>(node);
    return scene ? scene->describe() : std::string();
}

}  // namespace

Timeline* Timeline::create(const std::string& file) {
    asked::note(AskedKind::SceneFile, file);
    auto data = parse(file);
    if (!data) return nullptr;
    auto* t = new Timeline;
    t->data_ = data;
    t->file_ = file;
    t->frameRate_ = data->frameRate;
    t->autorelease();
    return t;
}

void Timeline::forgetParsedFiles() { cache().clear(); }

Timeline::~Timeline() = default;

double Timeline::getDuration() const { return std::numeric_limits<double>::infinity(); }

bool Timeline::hasAnimation(const std::string& name) const { return data_->animations.count(name) != 0; }

std::string Timeline::nodeName() const {
    const Node* node = node_.get();
    return node ? node->getName() : std::string();
}

bool Timeline::isOrphan() const { return isStarted() && !node_.get(); }

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    node_ = target;
    bound_.clear();
    for (const auto& track : data_->tracks) {
        Node* n = track.path.empty() ? target : target->getChildByPath(track.path);
        if (!n) reportMissing("node", file_ + ":" + track.path);
        bound_.emplace_back(n);
    }
    apply(frame_);
}

void Timeline::play(const std::string& animation, bool loop) {
    if (isOrphan()) return;
    if (asked::isOn()) asked::note(AskedKind::Animation, file_ + ":" + animation, screenOf(node_.get()));
    auto it = data_->animations.find(animation);
    if (it == data_->animations.end()) {
        reportMissing("animation", file_ + ":" + animation);
        return;
    }
    animation_ = animation;
    trace::emit("anim", {{"file", file_}, {"node", nodeName()}, {"name", animation}, {"loop", loop}});
    start_ = it->second.start;
    end_ = it->second.end;
    loop_ = loop;
    playing_ = true;
    frame_ = start_;
    apply(frame_);
}

void Timeline::gotoFrameAndPlay(int start, int end, bool loop) {
    if (isOrphan()) return;
    animation_.clear();
    start_ = start;
    end_ = std::max(start, end);
    loop_ = loop;
    playing_ = true;
    frame_ = start_;
    apply(frame_);
}

void Timeline::gotoFrameAndPause(int frame) {
    if (isOrphan()) return;
    trace::emit("anim_pause", {{"file", file_}, {"node", nodeName()}, {"at_frame", frame}});
    playing_ = false;
    frame_ = frame;
    apply(frame_);
}

double Timeline::step(double dt) {
    if (!playing_ || stopped_) return kNotDone;
    frame_ += dt * frameRate_ * speed_;
    if (frame_ > end_ + 1e-9) {
        if (loop_ && end_ > start_) {
            frame_ = start_ + std::fmod(frame_ - start_, static_cast<double>(end_ - start_));
        } else {
            frame_ = end_;
            playing_ = false;
        }
    }
    apply(frame_);
    return kNotDone;
}

void Timeline::apply(double frame) {
    using P = Data::Property;
    if (!node_.get()) return;
    for (size_t i = 0; i < data_->tracks.size() && i < bound_.size(); ++i) {
        Node* n = bound_[i].get();
        if (!n) continue;
        const auto& keys = data_->tracks[i].keys;
        // The last key at or before the frame, and the one after it.
        size_t k = 0;
        while (k + 1 < keys.size() && keys[k + 1].frame <= frame + 1e-9) ++k;
        const Data::Key& a = keys[k];
        float fa = a.a, fb = a.b;
        if (a.tween && k + 1 < keys.size() && frame > a.frame) {
            const Data::Key& b = keys[k + 1];
            float f = static_cast<float>((frame - a.frame) / (b.frame - a.frame));
            fa = a.a + (b.a - a.a) * f;
            fb = a.b + (b.b - a.b) * f;
        }
        switch (data_->tracks[i].property) {
            case P::Position:
                n->setPosition(fa, fb);
                break;
            case P::Scale:
                n->setScale(fa, fb);
                break;
            case P::Rotation:
                n->setRotation(fa);
                break;
            case P::Opacity:
                n->setOpacity(static_cast<uint8_t>(std::clamp(fa, 0.0f, 255.0f)));
                break;
            case P::Visible:
                n->setVisible(fa != 0);
                break;
            case P::Image:
                if (auto* s = dynamic_cast<Sprite*>(n); s && s->getImageFile() != a.image) s->setTexture(a.image);
                break;
        }
    }
}

}  // namespace engine
