#pragma once
// A real file system that fills up: a tmpfs of a given size, mounted in a
// mount namespace of a child process's own, so that tests can play a disk
// running full without touching the machine's disks.
#include <functional>
#include <optional>
#include <string>

namespace bvtest {

// Runs body in a child process that sees a fresh file system of `bytes` at
// folder (an empty folder it may use as it likes) and returns what body
// returned. nullopt when no such file system can be made here (no mount
// namespaces): the caller skips. A body that crashes returns "the child died: ...".
std::optional<std::string> onSmallDisk(size_t bytes, const std::function<std::string(const std::string& folder)>& body);

// Bytes free on the file system that holds path.
size_t freeBytes(const std::string& path);
// Fills the file system of folder with a file there until at most `leave` bytes are free.
bool fillDisk(const std::string& folder, size_t leave);

}  // namespace bvtest
