#include "support/processes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace bvtest {

bool onPath(const char* tool) { return system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool waitForText(const std::string& path, const std::string& text, double seconds, size_t* from) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (size_t at = readFile(path).find(text, from ? *from : 0); at != std::string::npos) {
            if (from) *from = at + text.size();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

ProgramRun runProgram(const std::string& folder, const std::string& args) {
    const std::string out = folder + "/out.txt", err = folder + "/err.txt";
    const std::string command = std::string(BV_BINARY_DIR) + "/brightvale " + args + " >" + out + " 2>" + err;
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
}

pid_t spawn(const std::string& command) {
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int stopAndWait(pid_t pid) {
    kill(pid, SIGTERM);
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int waitForExit(pid_t pid, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = -1;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool VirtualDisplay::available() { return onPath("Xvfb") && onPath("xdotool"); }

VirtualDisplay::VirtualDisplay() {
    // Xvfb picks a free display number itself and writes it once it accepts
    // clients: two tests starting displays at once can never share one, as
    // they could when each picked the first number without a socket.
    char numberFile[] = "/tmp/bv-xvfb-XXXXXX";
    const int fd = mkstemp(numberFile);
    if (fd < 0) return;
    close(fd);
    pid_ = spawn(std::string("Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >") + numberFile + " 2>/dev/null");
    for (int i = 0; i < 100 && name_.empty(); ++i) {
        const std::string text = readFile(numberFile);
        if (!text.empty() && text.back() == '\n') name_ = ":" + text.substr(0, text.size() - 1);
        if (name_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    unlink(numberFile);
}

VirtualDisplay::~VirtualDisplay() { stop(); }

void VirtualDisplay::stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool VirtualDisplay::xdotool(const std::string& actions, bool focus) const {
    const std::string command = "DISPLAY=" + name_ + " xdotool search --sync --name Brightvale " +
                                (focus ? "windowfocus --sync " : "") + actions + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

}  // namespace bvtest
