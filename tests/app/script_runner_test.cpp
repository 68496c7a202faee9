// The script runner on a tiny scene: parsing (and its errors), taps and drags
// on named nodes, until with fields and its timeout, and the program's exit codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/script.h"
#include "app/script_verbs.h"
#include "app/session_recorder.h"
#include "engine/action/basic_actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/log.h"
#include "engine/input/event_dispatcher.h"
#include "engine/scene/scene.h"
#include "engine/stage.h"
#include "support/game_harness.h"
#include "support/processes.h"
#include "support/temp_dir.h"

using namespace engine;

namespace {

TEST(ScriptParse, AcceptsEveryCommandAndRefusesBadLines) {
    std::vector<bv::ScriptCommand> cmds;
    bv::ScriptError error;
    ASSERT_TRUE(bv::parseScript(
        "# comment\nwait 1.5\nuntil effect file=a.mp3 timeout 3\ntap 10 20\ntap @Play\n"
        "drag @A 100 200 0.3\ndown 1 5 5\nmove 1 6 6\nup 1 6 6\ncancel 2 @B\nkey back\n"
        "background\nforeground\nscreenshot x.png\ndump  # trailing comment\n\n"
        "key backspace\nkey back down\nkey back up\nsize 1280 720\nad-click\ntap-if @modal/btnOk\nquit\n"
        "slide 0 @A 5 5 2\n",
        cmds, error))
        << error.text();
    EXPECT_EQ(cmds.size(), 22u);
    EXPECT_EQ(cmds[1].line, 3);

    const struct {
        const char* text;
        const char* says;
    } bad[] = {
        {"jump 3", "line 1: unknown command"},
        {"wait\n", "line 1: wrong number"},
        {"wait soon", "line 1: wait needs a number"},
        {"wait -1", "line 1: wait needs a number"},
        {"wait 1\nkey home", "line 2: key needs back or backspace"},
        {"key back sideways", "line 1: key needs"},
        {"size 10 10", "line 1: size needs W H, each 16 to 8192"},
        {"size 960.5 640", "line 1: size needs"},
        {"tap-if 10", "line 1: tap-if needs a node"},
        {"ad-click now", "line 1: wrong number"},
        {"tap 1 2 3 4 5 6", "line 1: wrong number"},
        // Durations beyond a day, negative or not finite would overflow the frame count.
        {"wait 1e300", "line 1: wait needs a number of seconds from 0 to 86400"},
        {"wait 86400.5", "line 1: wait needs a number of seconds from 0 to 86400"},
        {"wait nan", "line 1: wait needs a number"},
        {"wait 1\nwait inf", "line 2: wait needs a number"},
        {"until effect timeout 1e300", "line 1: timeout needs a number of seconds from 0 to 86400"},
        {"until effect timeout -2", "line 1: timeout needs a number"},
        {"until effect timeout", "line 1: timeout needs a number"},
        {"until effect file", "line 1: expected field=value, got file"},
        {"drag 0 0 5 5 1e12", "line 1: drag needs a number of seconds"},
        {"tap 1e300 5", "line 1: tap: a point is X Y"},
        {"tap @", "line 1: tap: \"@\" needs a node name"},
        {"tap @A extra", "line 1: unexpected \"extra\" after tap"},
        {"down 1.5 3 3", "line 1: down needs a touch id from 0 to 1000"},
        {"up 1001 3 3", "line 1: up needs a touch id"},
    };
    for (const auto& b : bad) {
        cmds.clear();
        error = {};
        EXPECT_FALSE(bv::parseScript(b.text, cmds, error)) << b.text;
        EXPECT_EQ(error.kind, bv::ScriptError::Kind::syntax) << b.text;
        EXPECT_NE(error.text().find(b.says), std::string::npos) << b.text << " -> " << error.text();
    }
}

TEST(ScriptLoad, IncludesPutAnotherScriptsCommandsInPlace) {
    bvtest::TempDir dir;
    const std::string main = dir.write("main.script", "wait 1\ninclude parts/a.script\nwait 4\n");
    dir.write("parts/a.script", "wait 2\ninclude b.script  # beside a.script\n");
    dir.write("parts/b.script", "wait 3\n");
    std::vector<bv::ScriptCommand> cmds;
    bv::ScriptError error;
    ASSERT_TRUE(bv::loadScript(main, cmds, error)) << error.text();
    std::vector<std::string> seen;
    seen.reserve(cmds.size());
    for (const auto& c : cmds) seen.push_back(bv::whereIs(c) + " " + c.verb + " " + c.args[0]);
    EXPECT_EQ(seen, (std::vector<std::string>{"line 1 wait 1", "parts/a.script line 1 wait 2",
                                              "parts/b.script line 1 wait 3", "line 3 wait 4"}));

    struct Bad {
        const char* files[2][2];
        const char* expected;
    };
    const Bad bad[] = {
        {{{"main.script", "include loop.script\n"}, {"loop.script", "wait 1\ninclude loop.script\n"}},
         "loop.script line 2: loop.script includes itself"},
        {{{"main.script", "wait 1\ninclude gone.script\n"}, {"other.script", ""}}, "line 2: cannot read"},
        {{{"main.script", "include bad.script\n"}, {"bad.script", "wait 1\nwait soon\n"}}, "bad.script line 2: "},
    };
    for (const Bad& b : bad) {
        bvtest::TempDir d;
        for (const auto& f : b.files) d.write(f[0], f[1]);
        cmds.clear();
        EXPECT_FALSE(bv::loadScript(d.path() + "/main.script", cmds, error)) << b.expected;
        EXPECT_EQ(error.text().rfind(b.expected, 0), 0u) << error.text();
    }
}

// An include resolves from the including script's folder and stays inside
// the folder of the script run. Before, `include /etc/os-release` was read and
// refused with its first line quoted (`unknown command "PRETTY_NAME=...`).
TEST(ScriptLoad, AnIncludeStaysInsideTheFolderOfTheScriptRun) {
    bvtest::TempDir dir;
    const std::string secret = dir.write("secret.script", "PRETTY_NAME=\"Debian\"\ntap @SecretNode\n");
    dir.write("run/parts/up.script", "include ../../secret.script\n");
    dir.write("run/parts/side.script", "wait 2\ninclude ../beside.script\n");
    dir.write("run/beside.script", "wait 3\n");
    std::filesystem::create_symlink("../secret.script", dir.path() + "/run/link.script");
    const struct {
        std::string include;
        std::string says;  // "" when it loads
    } cases[] = {
        {"parts/side.script", ""},  // from parts/ back up to run/: still inside
        {"parts/../beside.script", ""},
        {secret, "line 2: include " + secret + ": refused: an absolute path"},
        {"/etc/os-release", "line 2: include /etc/os-release: refused: an absolute path"},
        {"../secret.script", "line 2: include ../secret.script: refused: outside "},
        {"parts/../../secret.script", "line 2: include parts/../../secret.script: refused: outside "},
        {"link.script", "line 2: include link.script: refused: outside "},
        {"parts/up.script", "parts/up.script line 1: include ../../secret.script: refused: outside "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.include);
        const std::string main = dir.write("run/main.script", "wait 1\ninclude " + c.include + "\n");
        std::vector<bv::ScriptCommand> cmds;
        bv::ScriptError error;
        const bool ok = bv::loadScript(main, cmds, error);
        EXPECT_EQ(ok, c.says.empty()) << error.text();
        if (ok) continue;
        EXPECT_EQ(error.kind, bv::ScriptError::Kind::include);
        EXPECT_EQ(error.text().rfind(c.says, 0), 0u) << error.text();
        EXPECT_EQ(error.text().find('\n'), std::string::npos) << "one line";
        for (const char* content : {"PRETTY", "Debian", "SecretNode"})
            EXPECT_EQ(error.text().find(content), std::string::npos) << "nothing of the file outside: " << error.text();
    }
}

// No more than the limit is read, over a script and everything it includes:
// before, `--script /dev/zero` read on until memory ran out.
TEST(ScriptLoad, ReadsNoMoreThanTheLimit) {
    bvtest::TempDir dir;
    const std::string half(bv::kMaxScriptBytes / 2 + 1, '#');  // a comment line just over half the limit
    dir.write("half.script", half);
    const std::string twice = dir.write("twice.script", "wait 1\ninclude half.script\ninclude half.script\n");
    const std::string once = dir.write("once.script", "include half.script\nwait 1\n");
    const struct {
        std::string path;
        bv::ScriptError::Kind kind;
        std::string says;  // the start of the error
    } cases[] = {
        {"/dev/zero", bv::ScriptError::Kind::tooLarge, "/dev/zero is too large"},
        {twice, bv::ScriptError::Kind::tooLarge, "line 3: " + dir.path() + "/half.script is too large"},
        {dir.path(), bv::ScriptError::Kind::unreadable, "cannot read " + dir.path()},
        {dir.path() + "/gone.script", bv::ScriptError::Kind::unreadable, "cannot read " + dir.path() + "/gone.script"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<bv::ScriptCommand> cmds;
        bv::ScriptError error;
        EXPECT_FALSE(bv::loadScript(c.path, cmds, error));
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(error.text().rfind(c.says, 0), 0u) << error.text();
    }
    std::vector<bv::ScriptCommand> cmds;
    bv::ScriptError error;
    EXPECT_TRUE(bv::loadScript(once, cmds, error)) << error.text();
    EXPECT_EQ(cmds.size(), 1u);
}

// Every verb the parser knows runs and has its row in docs/headless.md.
TEST(ScriptVerbs, EveryVerbIsDocumentedAndRuns) {
    const std::string doc = bvtest::readFile(std::string(BV_SOURCE_DIR) + "/docs/headless.md");
    for (const bv::ScriptVerb& verb : bv::scriptVerbs()) {
        SCOPED_TRACE(verb.name);
        EXPECT_LE(verb.minWords, verb.maxWords);
        EXPECT_EQ(verb.run == nullptr, std::string(verb.name) == "include") << "only include runs at load";
        const std::string row = "| `" + std::string(verb.name);
        const bool inTable = doc.find(row + " ") != std::string::npos || doc.find(row + "`") != std::string::npos ||
                             doc.find(", `" + std::string(verb.name) + " ") != std::string::npos ||
                             doc.find(", `" + std::string(verb.name) + "`") != std::string::npos;
        EXPECT_TRUE(inTable) << "no row for it in docs/headless.md's table of commands";
    }
}

// A tiny game: one scene with a button node that plays an effect when touched
// and a target that records drags ending on it.
class TinyGame : public ::testing::Test {
protected:
    bvtest::TempDir dir;
    std::unique_ptr<bv::Driver> driver;
    std::vector<std::string> touches;
    std::vector<int64_t> touchFrames;  // the frame each of touches arrived in

    void SetUp() override {
        setLogEcho(false);
        driver = std::make_unique<bv::Driver>(bv::AppHandlers{[this] { build(); }, {}, {}});
        bv::HostOptions options;
        options.assets = BV_TEST_ASSETS;
        options.writable = dir.path();
        ASSERT_TRUE(driver->launch(options));
    }
    void TearDown() override { driver->shutdown(); }

    void build() {
        Scene* scene = Scene::create();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        Node* panel = Node::create();
        panel->setName("Panel");
        panel->setPosition(100, 100);
        layer->addChild(panel);
        Node* button = Node::create();
        button->setName("Button");
        button->setContentSize({40, 20});
        button->setPosition(10, 10);  // world box (110, 110)-(150, 130)
        panel->addChild(button);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, button](Touch* t, Event*) {
            Vec2 p = button->getParent()->convertToNodeSpace(t->getLocation());
            touches.push_back("down " + std::to_string(static_cast<int>(t->getLocation().x)));
            touchFrames.push_back(Stage::instance().getFrame());
            // A hit answers half a second later, as the game's screens do.
            if (button->getBoundingBox().containsPoint(p))
                button->runAction(Sequence::create({DelayTime::create(0.5), CallFunc::create([] {
                                                        AudioEngine::instance().playEffect("sounds/selection.mp3");
                                                    })}));
            return true;
        };
        l->onTouchMoved = [this](Touch* t, Event*) {
            touches.push_back("move " + std::to_string(static_cast<int>(t->getLocation().x)));
            touchFrames.push_back(Stage::instance().getFrame());
        };
        l->onTouchEnded = [this](Touch* t, Event*) {
            touches.push_back("up " + std::to_string(static_cast<int>(t->getLocation().x)));
            touchFrames.push_back(Stage::instance().getFrame());
        };
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, layer);
        Stage::instance().runWithScene(scene);
    }

    bool run(const std::string& text, std::string& error) {
        std::vector<bv::ScriptCommand> cmds;
        bv::ScriptError refused;
        bv::ScriptRunner runner(*driver, dir.path());
        const bool ok = bv::parseScript(text, cmds, refused) && runner.run(cmds, refused);
        error = ok ? "" : refused.text();
        return ok;
    }
};

TEST_F(TinyGame, TapsANodeByPathAndWaitsForItsEffect) {
    std::string error;
    double before = driver->time();
    ASSERT_TRUE(run("tap @Panel/Button\nuntil effect file=sounds/selection.mp3 timeout 1\n", error)) << error;
    // The tap is on the centre of the node's world box.
    EXPECT_EQ(touches, (std::vector<std::string>{"down 130", "up 130"}));
    EXPECT_NEAR(driver->time() - before, 16.0 / 30, 1e-9) << "touched on the first frame, answered 0.5 s later";
}

TEST_F(TinyGame, UntilTimesOutAndUnknownNodesFail) {
    std::string error;
    EXPECT_FALSE(run("until effect file=never.mp3 timeout 0.5\n", error));
    EXPECT_NE(error.find("line 1: until effect"), std::string::npos) << error;
    EXPECT_FALSE(run("wait 0.1\ntap @Nobody\n", error));
    EXPECT_NE(error.find("line 2: no node Nobody"), std::string::npos) << error;
}

TEST_F(TinyGame, AdvancingRefusesSpansItCannotCount) {
    const double before = driver->time();
    for (double s : {-1.0, 1e300, std::numeric_limits<double>::infinity(), std::nan("")}) {
        driver->advance(s);
        EXPECT_FALSE(driver->advanceUntil([] { return false; }, s)) << s;
    }
    EXPECT_EQ(driver->time(), before);
    std::string error;
    ASSERT_TRUE(run("wait 0.5\nwait 0\n", error)) << error;
    EXPECT_NEAR(driver->time() - before, 0.5, 1e-9);
}

TEST_F(TinyGame, DragMovesOneStepAFrame) {
    std::string error;
    ASSERT_TRUE(run("drag 0 0 300 0 0.2\n", error)) << error;
    ASSERT_EQ(touches.size(), 8u);  // down, 6 moves (0.2 s), up
    EXPECT_EQ(touches.front(), "down 0");
    EXPECT_EQ(touches.back(), "up 300");
}

TEST_F(TinyGame, TapIfTapsOnlyANodeAPlayerSees) {
    Node* button = driver->findNode("Panel/Button");
    ASSERT_NE(button, nullptr);
    const struct {
        const char* what;
        std::function<void()> arrange;
        bool tapped;
    } cases[] = {
        {"shown", [] {}, true},
        {"hidden", [button] { button->setVisible(false); }, false},
        {"parent hidden", [button] { button->getParent()->setVisible(false); }, false},
        {"transparent", [button] { button->setOpacity(0); }, false},
        {"off the screen", [button] { button->getParent()->setPosition(100, 1040); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        button->setVisible(true);
        button->setOpacity(255);
        button->getParent()->setVisible(true);
        button->getParent()->setPosition(100, 100);
        c.arrange();
        touches.clear();
        std::string error;
        ASSERT_TRUE(run("tap-if @Panel/Button\ntap-if @Nobody\n", error)) << error;
        EXPECT_EQ(touches.size(), c.tapped ? 2u : 0u);
    }
}

TEST_F(TinyGame, SizeKeysAndQuitReachTheStage) {
    std::string error;
    ASSERT_TRUE(run("size 480 320\nkey backspace down\nwait 0.1\nkey backspace up\nwait 0.1\n", error)) << error;
    EXPECT_EQ(Stage::instance().getFrameSize().width, 480);
    EXPECT_EQ(Stage::instance().getFrameSize().height, 320);
    EXPECT_FALSE(run("ad-click\n", error)) << "no panel is shown";
    EXPECT_NE(error.find("no advertisement panel"), std::string::npos) << error;
    ASSERT_TRUE(run("quit\nwait 1\ntap 10 10\n", error)) << error;
    EXPECT_TRUE(driver->ended());
    EXPECT_TRUE(touches.empty()) << "nothing runs after quit";
}

// What a host feeds the driver while a recorder is attached plays back from
// the file on the same frames: touches with their ids, in whole frames, and
// the game's own end.
TEST_F(TinyGame, ARecordingReplaysTheSameTouchesOnTheSameFrames) {
    const std::string path = dir.path() + "/session.script";
    {
        bv::SessionRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(path, 42, 960, 640, error)) << error;
        driver->setRecorder(&recorder);
        driver->advance(0.5);
        driver->down(3, {130.25f, 120.125f});
        driver->stepFrame();
        driver->move(3, {140.5f, 121});
        driver->move(3, {141, 122});  // two moves in one frame stay two
        driver->advance(0.2);
        driver->up(3, {141, 122});
        driver->down(4, {1.0f / 3, 2});
        driver->up(4, {1.0f / 3, 2});  // down and up before one frame: spread over two
        driver->advance(1);
        driver->setRecorder(nullptr);
        recorder.close();
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("# seed 42\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("down 4 0.333333343 2\n"), std::string::npos) << "a float reads back to itself:\n"
                                                                            << text.str();
    const std::vector<std::string> played = touches;
    const std::vector<int64_t> playedFrames = touchFrames;
    ASSERT_EQ(played.size(), 6u);
    const int64_t endFrame = Stage::instance().getFrame();

    touches.clear();
    touchFrames.clear();
    driver->shutdown();
    bv::HostOptions options;
    options.assets = BV_TEST_ASSETS;
    options.writable = dir.path();
    ASSERT_TRUE(driver->launch(options));
    std::string error;
    ASSERT_TRUE(run(text.str(), error)) << error;
    EXPECT_EQ(touches, played);
    EXPECT_EQ(touchFrames, playedFrames);
    EXPECT_EQ(Stage::instance().getFrame(), endFrame) << "the closing wait plays to the recording's last frame";
}

TEST_F(TinyGame, SlideMovesAFingerThatIsDownOneStepAFrame) {
    std::string error;
    ASSERT_TRUE(run("down 3 0 0\nwait 0.1\nslide 3 10 0 300 0 0.2\nup 3 300 0\nwait 0.1\n", error)) << error;
    EXPECT_EQ(touches, (std::vector<std::string>{"down 0", "move 10", "move 68", "move 126", "move 184", "move 242",
                                                 "move 300", "up 300"}));  // 6 moves (0.2 s), from the first point
    EXPECT_FALSE(run("slide 3 @Nobody 5 5\n", error));
    EXPECT_FALSE(run("slide x 0 0 5 5\n", error));
    EXPECT_NE(error.find("line 1: slide needs a touch id from 0 to 1000"), std::string::npos) << error;
}

TEST_F(TinyGame, ScreenshotWritesAPng) {
    std::string error;
    ASSERT_TRUE(run("screenshot shot.png\n", error)) << error;
    std::ifstream in(dir.path() + "/shot.png", std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

// The program itself: a bad script is exit status 2 and a clear message.
TEST(Program, BadScriptExitsTwoAndGoodOneWritesATrace) {
    bvtest::TempDir dir;
    std::string exe = std::string(BV_BINARY_DIR) + "/brightvale";
    dir.write("bad.script", "wait 1\nfly away\n");
    dir.write("good.script", "wait 1\n");
    std::string common = " --headless --feed-server " + std::string(bvtest::kNoFeedServer) + " --writable " +
                         dir.path() + "/w --trace " + dir.path() + "/trace.jsonl";
    int bad = system((exe + common + " --script " + dir.path() + "/bad.script 2>" + dir.path() + "/err.txt").c_str());
    EXPECT_EQ(WEXITSTATUS(bad), 2);
    std::ifstream err(dir.path() + "/err.txt");
    std::stringstream text;
    text << err.rdbuf();
    EXPECT_NE(text.str().find("line 2: unknown command \"fly\""), std::string::npos) << text.str();
    int good = system((exe + common + " --script " + dir.path() + "/good.script 2>/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(good), 0);
    std::ifstream trace(dir.path() + "/trace.jsonl");
    std::string first;
    std::getline(trace, first);
    EXPECT_EQ(first.rfind("{\"t\":0.000,\"frame\":0,\"ev\":", 0), 0u) << first;
}

}  // namespace
