#pragma once
// Downloaded promotion pictures: external files, so they are checked before use.
#include <string>

namespace engine {
class Texture;
}

namespace game {

// The texture of a downloaded picture at a full path, decoded on first use and
// then held by the texture cache; null (with a log line, not a `missing`
// event: the file is not part of the pack) when it is absent or not a usable PNG.
engine::Texture* loadDownloadedPicture(const std::string& path);

}  // namespace game
