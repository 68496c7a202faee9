#include "app/session_recorder.h"

#include <cerrno>
#include <cstring>

#include "engine/stage.h"

namespace bv {

SessionRecorder::~SessionRecorder() { close(); }

bool SessionRecorder::open(const std::string& path, long seed, int width, int height, std::string& error) {
    close();
    file_ = fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write " + path + " (" + strerror(errno) + ")";
        return false;
    }
    std::string shown = path;  // a comment line cannot carry a line break
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    fprintf(file_,
            "# A Brightvale session recorded in the window.\n"
            "# seed %ld\n"
            "# Replay: brightvale --headless --script %s --seed %ld --writable EMPTY-FOLDER --trace replay.jsonl\n",
            seed, shown.c_str(), seed);
    lastFrame_ = engine::Stage::instance().getFrame();
    command("size " + std::to_string(width) + " " + std::to_string(height));
    return true;
}

void SessionRecorder::waitUpToNow() {
    const int64_t now = engine::Stage::instance().getFrame();
    if (now <= lastFrame_) return;
    // Three decimals name a whole number of frames exactly: the script rounds
    // a wait to whole frames and the error here is under 1/60 of a frame.
    const double seconds = static_cast<double>(now - lastFrame_) * engine::Stage::instance().getAnimationInterval();
    fprintf(file_, "wait %.3f\n", seconds);
    lastFrame_ = now;
}

void SessionRecorder::command(const std::string& text) {
    if (!file_) return;
    waitUpToNow();
    fprintf(file_, "%s\n", text.c_str());
    fflush(file_);
}

void SessionRecorder::close() {
    if (!file_) return;
    waitUpToNow();
    fclose(file_);
    file_ = nullptr;
}

std::string scriptPoint(float x, float y) {
    char text[64];
    snprintf(text, sizeof text, "%.9g %.9g", static_cast<double>(x), static_cast<double>(y));
    return text;
}

}  // namespace bv
