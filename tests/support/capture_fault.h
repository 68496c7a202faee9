#pragma once
// Making a screen capture fail, as a full or broken disk would: a folder stands
// where the captured file must go, so moving it into place fails.
#include <filesystem>
#include <string>

namespace bvtest {

// Puts a folder in place of path (a file already there is kept aside beside it).
inline void blockCaptureAt(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::rename(path, path + ".kept", ec);
    std::filesystem::create_directory(path, ec);
}

// Takes the folder away again and puts back a file kept aside.
inline void unblockCaptureAt(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (std::filesystem::exists(path + ".kept", ec)) std::filesystem::rename(path + ".kept", path, ec);
}

}  // namespace bvtest
