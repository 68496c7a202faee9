#pragma once
// A contact sheet: every screenshot of a run as a labelled thumbnail, in the
// order they were taken, on one PNG, so that a whole playthrough can be looked
// at in one picture.
#include <string>
#include <vector>

namespace bv {

// Writes the sheet of the PNG files shots (a title line, then a grid of
// thumbnails each labelled with its file's name) to path. Files that cannot be
// read are left out (a line on standard error). False with error set when there
// is nothing to show or the sheet cannot be written.
bool writeContactSheet(const std::vector<std::string>& shots, const std::string& title, const std::string& path,
                       std::string& error);

}  // namespace bv
