// The debug log's levels: every line reaches the trace with its text as
// written and the log file with its level; the console gets Info and above
// unless asked for everything.
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/trace.h"
#include "support/processes.h"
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

}  // namespace
