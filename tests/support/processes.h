#pragma once
// Running the brightvale program from tests: child processes, a virtual
// display (Xvfb) with xdotool to drive a window, and waiting on a file that a
// running program writes (its trace).
#include <sys/types.h>

#include <string>

namespace bvtest {

// Whether a program is on PATH.
bool onPath(const char* tool);
// The whole file ("" when it cannot be read).
std::string readFile(const std::string& path);
// Waits up to seconds (wall time) for text to appear in the file written by
// another process; true once it is there. With from, the search starts at
// *from and *from moves past the match, so a later wait finds a later line.
bool waitForText(const std::string& path, const std::string& text, double seconds, size_t* from = nullptr);
// What a run of the brightvale program printed, and its exit status (-1 when it did not exit).
struct ProgramRun {
    int status = -1;
    std::string out, err;
};
// Runs the build's brightvale with args (words for sh, quoted as needed) to its
// end, its output kept in files under folder.
ProgramRun runProgram(const std::string& folder, const std::string& args);

// Starts command through sh in a process group of its own; returns its pid.
pid_t spawn(const std::string& command);
// Sends SIGTERM and waits; returns the exit status, or -1 if it did not exit normally.
int stopAndWait(pid_t pid);
// Waits up to seconds for the process to end by itself; returns its exit status,
// or -1 if it did not exit normally or had to be killed (SIGKILL) when the time was up.
int waitForExit(pid_t pid, double seconds);

// An Xvfb display for the life of the object (1024 x 768). Skips nothing
// itself: check available() first.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // Xvfb and xdotool are installed.
    static bool available();
    // ":N".
    const std::string& name() const { return name_; }
    // Shuts the display server down now, as a session's end does; clients lose their connection.
    void stop();
    // Runs xdotool actions on the game's window (named "Brightvale", focused
    // first unless focus is false, as an unmapped window cannot be; "%1" in
    // actions is the window); true on success.
    bool xdotool(const std::string& actions, bool focus = true) const;

private:
    std::string name_;
    pid_t pid_ = -1;
};

}  // namespace bvtest
