#pragma once
// Writes what the player does in the window (touches, keys, background and
// foreground, window resizes, clicks on the desktop interstitial, closing the
// window) as a headless script, with waits in whole frames, so that
// `brightvale --headless --script FILE --seed N` plays the same frames again.
// See docs/headless.md. Main thread only.
#include <cstdint>
#include <cstdio>
#include <string>

namespace bv {

class SessionRecorder {
public:
    SessionRecorder() = default;
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Starts the file with its header (the seed and the command that replays
    // it) and the frame size. False, with error set, if it cannot be written.
    bool open(const std::string& path, long seed, int width, int height, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    // One script command, after a wait for the frames run since the last one.
    // Every line is flushed, so a session that crashes is still on file.
    void command(const std::string& text);
    // Writes the wait up to the current frame (so a session the game itself
    // ended plays to that end) and closes the file.
    void close();

private:
    void waitUpToNow();
    FILE* file_ = nullptr;
    int64_t lastFrame_ = 0;
};

// A point as the script reads it back to the same float ("412.5 300").
std::string scriptPoint(float x, float y);

}  // namespace bv
