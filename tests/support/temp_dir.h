#pragma once
// A temporary folder removed with everything in it when the object goes.
#include <string>

namespace bvtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder, without a trailing slash.
    const std::string& path() const { return path_; }
    // Writes text to path()/relative (creating folders) and returns the full path.
    std::string write(const std::string& relative, const std::string& text) const;

private:
    std::string path_;
};

}  // namespace bvtest
