// The desktop stand-in's URL opener: which links it would open in a browser
// and as what web address, that headless runs and the window without
// --open-links open nothing, and that with it the browser program gets the
// address as its one argument, without a shell. A stand-in program plays the
// browser: no test starts a real one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/stage.h"
#include "game/ads/config.h"
#include "platform/desktop/desktop_java_side.h"
#include "support/game_harness.h"

using platform::DesktopJavaSide;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DesktopLinks, OnlyLinksTheGameMakesHaveAWebAddress) {
    const std::string store = "https://play.google.com/store/";
    struct Case {
        std::string link, web;
    } cases[] = {
        {"market://details?id=net.fernlight.Brightvale", store + "apps/details?id=net.fernlight.Brightvale"},
        {"market://details?id=com.example.app_2", store + "apps/details?id=com.example.app_2"},
        {"market://search?q=pub:Fernlight", store + "search?q=pub:Fernlight&c=apps"},
        {game::privacyUrl(), game::privacyUrl()},
        // Anything else opens nothing: ids that are not package names, odd searches, other addresses.
        {"market://details?id=net.fernlight.Brightvale&referrer=x", ""},
        {"market://details?id=single", ""},
        {"market://details?id=", ""},
        {"market://search?q=pub:Fern light", ""},
        {"market://search?q=pub:", ""},
        {"market://search?q=toys", ""},
        {game::privacyUrl() + " --new-window", ""},
        {"https://elsewhere.example/", ""},
        {"file:///etc/passwd", ""},
        {"-h", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopJavaSide::browserLink(c.link), c.web) << c.link;
}

class DesktopLinksTest : public ::testing::Test {
protected:
    void SetUp() override { harness.setUpOnly(); }
    // Starts the stand-in as the window host does with --open-links, with a
    // browser program that writes its argument count and arguments to a file.
    void startWithBrowser() {
        browser = harness.writable().write("browser.sh", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.out\"\n");
        chmod(browser.c_str(), 0755);
        DesktopJavaSide::Options o = DesktopJavaSide::hostOptions(false, harness.writable().path());
        o.openLinks = true;
        o.browser = browser;
        side.start(o);
    }
    // Frames until the browsers started have ended (bounded wall time).
    void reap() {
        for (int i = 0; i < 500 && side.runningBrowsers() > 0; ++i) {
            usleep(10000);
            harness.frames(1);
        }
        EXPECT_EQ(side.runningBrowsers(), 0u);
    }
    DesktopJavaSide& side = DesktopJavaSide::instance();
    bvtest::GameHarness harness;
    std::string browser;
};

TEST_F(DesktopLinksTest, HeadlessAndWithoutOpenLinksNothingOpens) {
    EXPECT_FALSE(side.options().openLinks) << "the harness runs headless";
    EXPECT_FALSE(engine::Stage::instance().openURL("market://search?q=pub:Fernlight"));
    EXPECT_EQ(side.runningBrowsers(), 0u);

    // Even asked for, a headless launch never opens links.
    bv::HostOptions options;
    options.assets = BV_TEST_ASSETS;
    options.writable = harness.writable().path();
    options.feedServer = bvtest::kNoFeedServer;
    options.openLinks = true;
    ASSERT_TRUE(harness.driver().launch(options));
    EXPECT_FALSE(side.options().openLinks);
    EXPECT_FALSE(engine::Stage::instance().openURL("market://search?q=pub:Fernlight"));
    EXPECT_EQ(side.runningBrowsers(), 0u);
}

TEST_F(DesktopLinksTest, WithOpenLinksTheBrowserGetsTheWebAddressAsItsOneArgument) {
    startWithBrowser();
    engine::Stage::instance().setURLOpener([this](const std::string& url) { return side.openURL(url); });
    EXPECT_TRUE(engine::Stage::instance().openURL("market://details?id=net.fernlight.Brightvale"));
    reap();
    EXPECT_EQ(readAll(browser + ".out"), "1\nhttps://play.google.com/store/apps/details?id=net.fernlight.Brightvale\n");

    // A link the game does not make starts nothing.
    std::remove((browser + ".out").c_str());
    EXPECT_FALSE(engine::Stage::instance().openURL("market://details?id=x;rm -rf ~"));
    EXPECT_EQ(side.runningBrowsers(), 0u);
    EXPECT_EQ(readAll(browser + ".out"), "");

    // A browser that cannot be started is logged, not fatal.
    DesktopJavaSide::Options o = side.options();
    o.browser = harness.writable().path() + "/no-such-browser";
    side.start(o);
    EXPECT_FALSE(side.openURL("market://search?q=pub:Fernlight"));
}

}  // namespace
