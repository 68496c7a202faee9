#include "support/small_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace bvtest {
namespace {

bool writeWhole(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool writeFileText(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = writeWhole(fd, text);
    close(fd);
    return ok;
}

// A mount namespace of this process's own whose mounts do not reach the
// machine's: directly as root, else inside a user namespace of its own.
bool privateMounts() {
    if (unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        writeFileText("/proc/self/setgroups", "deny");
        if (!writeFileText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeFileText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

constexpr char kCannot = 'n';
constexpr char kRan = 'y';

}  // namespace

std::optional<std::string> onSmallDisk(size_t bytes,
                                       const std::function<std::string(const std::string& folder)>& body) {
    TempDir mountPoint;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        close(out[0]);
        const std::string options = "size=" + std::to_string(bytes);
        if (!privateMounts() ||
            mount("tmpfs", mountPoint.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            writeWhole(out[1], std::string(1, kCannot));
            _exit(0);
        }
        writeWhole(out[1], kRan + body(mountPoint.path()));
        _exit(0);
    }
    close(out[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!text.empty() && text[0] == kCannot) return std::nullopt;
    if (text.empty() || !WIFEXITED(status))
        return "the child died: " + (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                         : "status " + std::to_string(status));
    return text.substr(1);
}

size_t freeBytes(const std::string& path) {
    struct statvfs st;
    if (statvfs(path.c_str(), &st) != 0) return 0;
    return static_cast<size_t>(st.f_bavail) * st.f_frsize;
}

bool fillDisk(const std::string& folder, size_t leave) {
    FILE* f = fopen((folder + "/filler").c_str(), "ab");
    if (!f) return false;
    const std::vector<char> block(4096, 'f');
    bool ok = true;
    while (ok && freeBytes(folder) > leave) {
        const size_t want = std::min(block.size(), freeBytes(folder) - leave);
        ok = fwrite(block.data(), 1, want, f) == want && fflush(f) == 0;
    }
    return fclose(f) == 0 && freeBytes(folder) <= leave + 4096;
}

}  // namespace bvtest
