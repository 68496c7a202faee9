#include "engine/timeline/scene_json.h"

#include <string>

#include "engine/core/log.h"
#include "engine/storage/files.h"

namespace engine::scenejson {

json_t* parseFile(const std::string& file, std::string& why) {
    why.clear();
    auto text = Files::instance().readFile(file, kMaxFileBytes);
    if (!text) {
        if (Files::instance().exists(file))
            why = "cannot be read (unreadable, or over " + std::to_string(kMaxFileBytes >> 20) + " MiB)";
        return nullptr;
    }
    json_error_t err;
    json_t* root = json_loadb(text->data(), text->size(), JSON_REJECT_DUPLICATES, &err);
    if (!root) {
        why = std::string("is not valid JSON: ") + err.text + " (line " + std::to_string(err.line) + ")";
        return nullptr;
    }
    if (!json_is_object(root) || !json_is_object(json_object_get(root, "root"))) {
        json_decref(root);
        why = "has no root node object";
        return nullptr;
    }
    return root;
}

json_t* loadFile(const std::string& file) {
    std::string why;
    json_t* root = parseFile(file, why);
    if (root) return root;
    if (why.empty())
        reportMissing("file", file);
    else
        reportMalformed("file", file, "scene file " + file + " " + why);
    return nullptr;
}

bool readVec2(json_t* v, Vec2& out) {
    if (!json_is_array(v) || json_array_size(v) != 2) return false;
    json_t* x = json_array_get(v, 0);
    json_t* y = json_array_get(v, 1);
    if (!json_is_number(x) || !json_is_number(y)) return false;
    out = {static_cast<float>(json_number_value(x)), static_cast<float>(json_number_value(y))};
    return true;
}

bool readScale(json_t* v, float& sx, float& sy) {
    if (json_is_number(v)) {
        sx = sy = static_cast<float>(json_number_value(v));
        return true;
    }
    Vec2 s;
    if (!readVec2(v, s)) return false;
    sx = s.x;
    sy = s.y;
    return true;
}

}  // namespace engine::scenejson
