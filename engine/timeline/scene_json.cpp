#include "engine/timeline/scene_json.h"

#include "engine/core/log.h"
#include "engine/storage/files.h"
#include "engine/timeline/scene_file.h"

namespace engine::scenejson {

json_t* loadFile(const std::string& file) {
    auto text = Files::instance().readFile(file, SceneFile::kMaxBytes);
    if (!text) {
        reportMissing("file", file);
        return nullptr;
    }
    json_error_t err;
    json_t* root = json_loadb(text->data(), text->size(), JSON_REJECT_DUPLICATES, &err);
    if (!root) {
        logWarning("scene file %s is not valid JSON: %s (line %d)", file.c_str(), err.text, err.line);
        reportMissing("file", file);
        return nullptr;
    }
    if (!json_is_object(root) || !json_is_object(json_object_get(root, "root"))) {
        logWarning("scene file %s has no root node object", file.c_str());
        json_decref(root);
        reportMissing("file", file);
        return nullptr;
    }
    return root;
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
