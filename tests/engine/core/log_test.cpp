// The debug log's levels: every line reaches the trace with its text as
// written and the log file with its level; the console gets Info and above
// unless asked for everything.
#include "engine/core/log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "engine/core/trace.h"
#include "support/processes.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace {

using engine::LogLevel;

// Echo, console level, log file and recorders are settings of the whole process, so TearDown puts
// them back for later tests. The recorder was registered by address and has to be removed before
// it is destroyed with the fixture.
class LogLevels : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogEcho(true);
        engine::trace::addRecorder(&recorder);
    }
    void TearDown() override {
        engine::trace::removeRecorder(&recorder);
        engine::closeLogFile();
        engine::setConsoleLevel(LogLevel::Info);
        engine::setLogEcho(getenv("BV_QUIET") == nullptr);
    }
    // What one line at each level prints on the console.
    std::string consoleOfEachLevel() {
        // The four lines also go to the recorder and to an open log file, so a test may call this
        // for that effect and ignore the result.
        testing::internal::CaptureStderr();
        engine::log("eye position  = %f,%f", 1.0, 2.0);
        engine::logInfo("photo saved to %s", "x.png");
        engine::logWarning("image %s refused", "a.png");
        engine::logError("cannot go on");
        return testing::internal::GetCapturedStderr();
    }
    engine::trace::MemoryRecorder recorder;
    bvtest::TempDir dir;
};

TEST_F(LogLevels, TheConsoleShowsInfoAndAboveUnlessVerbose) {
    EXPECT_EQ(consoleOfEachLevel(),
              "[brightvale] photo saved to x.png\n"
              "[brightvale] warning: image a.png refused\n"
              "[brightvale] error: cannot go on\n");
    engine::setConsoleLevel(LogLevel::Debug);
    // rfind with position 0 tests for a prefix: just the debug line, now first, is compared.
    EXPECT_EQ(consoleOfEachLevel().rfind("[brightvale] eye position  = 1.000000,2.000000\n", 0), 0u);
    // Echo off silences the console even though its level is still Debug.
    engine::setLogEcho(false);
    EXPECT_EQ(consoleOfEachLevel(), "");
}

TEST_F(LogLevels, TheTraceAndTheFileGetEveryLineAsWritten) {
    const std::string path = dir.path() + "/brightvale.log";
    // Opening the log must move this earlier file to the name ending in ".1", not overwrite it or
    // append to it.
    dir.write("brightvale.log", "the run before\n");
    ASSERT_TRUE(engine::openLogFile(path, "what the run is"));
    engine::setLogEcho(false);
    consoleOfEachLevel();
    engine::closeLogFile();

    std::vector<std::string> texts;
    for (const auto& e : recorder.events) {
        ASSERT_EQ(e.ev, "log");
        ASSERT_EQ(e.fields.size(), 1u) << "a log event has its text and nothing else";
        texts.push_back(e.str("text"));
    }
    // The word "warning: " or "error: " belongs to the console line; the trace gets the bare text.
    EXPECT_EQ(texts, (std::vector<std::string>{"eye position  = 1.000000,2.000000", "photo saved to x.png",
                                               "image a.png refused", "cannot go on"}));
    std::string expected = "# what the run is\n";
    for (const auto& [level, text] : std::vector<std::pair<const char*, std::string>>{
             {"debug", texts[0]}, {"info", texts[1]}, {"warning", texts[2]}, {"error", texts[3]}}) {
        char stamp[32];
        // The time is read after the lines were written, so the stamps match only if the trace
        // clock stands still between frames.
        snprintf(stamp, sizeof stamp, "%.3f ", engine::trace::now());
        expected += stamp + std::string(level) + " " + text + "\n";
    }
    EXPECT_EQ(bvtest::readFile(path), expected);
    EXPECT_EQ(bvtest::readFile(path + ".1"), "the run before\n") << "the run before is kept beside it";
}

// What is wrong with a log file written as numbered lines "line N" up to some
// N: a line that is not whole and well formed, a number missing, or another
// ending than expected ("" when the file ends with its last numbered line).
std::string problemsOf(const std::string& text, const std::string& ending, size_t* lines) {
    static const std::regex logLine(R"(^\d+\.\d{3} (debug|info|warning|error) .*$)");
    std::string problems;
    if (!text.empty() && text.back() != '\n') problems += "the file ends inside a line; ";
    std::istringstream in(text);
    std::string line, last;
    size_t next = 0;
    bool header = true;
    while (std::getline(in, line)) {
        if (header && line.rfind("# ", 0) == 0) {
            header = false;
            continue;
        }
        header = false;
        if (!std::regex_match(line, logLine)) problems += "malformed line: " + line.substr(0, 80) + "; ";
        if (line.find("line " + std::to_string(next) + " ") != std::string::npos) ++next;
        last = line;
    }
    *lines = next;
    const std::string expectedLast = ending.empty() ? "line " + std::to_string(next - 1) + " " : ending;
    if (last.find(expectedLast) == std::string::npos) problems += "the last line is: " + last + "; ";
    return problems;
}

// A disk that fills up after the log was opened: every line in the file is
// whole, none is missing before the end, and the last says why the file ends;
// the trace still gets every line.
TEST_F(LogLevels, AFullDiskEndsTheFileWithALineSayingSo) {
    const std::optional<std::string> problems = bvtest::onSmallDisk(1 << 20, [](const std::string& folder) {
        const std::string path = folder + "/brightvale.log";
        engine::trace::MemoryRecorder lines;
        engine::trace::addRecorder(&lines);
        engine::setLogEcho(false);
        if (!engine::openLogFile(path, "what the run is")) return std::string("cannot open the log");
        if (!bvtest::fillDisk(folder, 0)) return std::string("cannot fill the disk");
        for (int i = 0; i < 3000; ++i) engine::log("line %d %s", i, std::string(90, 'x').c_str());
        engine::closeLogFile();
        size_t count = 0;
        std::string out =
            problemsOf(bvtest::readFile(path),
                       "warning logging stopped: the disk is full; later lines are only in the trace", &count);
        if (count < 100) out += "only " + std::to_string(count) + " lines made it; ";
        if (lines.events.size() != 3000) out += std::to_string(lines.events.size()) + " lines in the trace; ";
        return out;
    });
    if (!problems) GTEST_SKIP() << "no mount namespace here for a small file system";
    EXPECT_EQ(*problems, "");
}

// A file size limit (a quota of the process) cuts writes short without
// warning: the file still ends on a whole line.
TEST_F(LogLevels, AWriteCutShortLeavesNoPartOfALine) {
    const std::string path = dir.path() + "/brightvale.log";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{20000, 20000};
        setrlimit(RLIMIT_FSIZE, &limit);
        engine::setLogEcho(false);
        if (!engine::openLogFile(path, "what the run is")) _exit(1);
        for (int i = 0; i < 1000; ++i) engine::log("line %d %s", i, std::string(37, 'x').c_str());
        engine::closeLogFile();
        _exit(0);
    }
    close(out[1]);
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    size_t count = 0;
    EXPECT_EQ(problemsOf(bvtest::readFile(path), "", &count), "");
    EXPECT_GT(count, 100u);
    EXPECT_LE(bvtest::readFile(path).size(), 20000u);
}

}  // namespace
