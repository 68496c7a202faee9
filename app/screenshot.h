#pragma once
// Draws the running scene as it stands and writes it as a PNG.
#include <string>

namespace bv {

// Renders the current frame at the view's pixel size into path (PNG). Records a
// `capture` trace event; false if it cannot be written.
bool saveScreenshot(const std::string& path);

}  // namespace bv
