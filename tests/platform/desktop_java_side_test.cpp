// The desktop stand-in for the Java side: banner, interstitial, gallery, and
// what the hosts draw of it.
#include "platform/desktop/desktop_java_side.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame_renderer.h"
#include "engine/core/value.h"
#include "engine/graphics/framebuffer.h"
#include "engine/graphics/image.h"
#include "engine/render/capture.h"
#include "engine/scene/scene.h"
#include "engine/stage.h"
#include "engine/storage/temporary_file.h"
#include "game/bridge/ndk_helper.h"
#include "support/game_harness.h"

using namespace engine;
using platform::DesktopJavaSide;

namespace {

// Sets an environment variable for a scope, putting the old value back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class DesktopJavaSideTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness.setUpOnly();
        NDKHelper::clearForTests();
        Scene* scene = Scene::create();
        target = Node::create();
        scene->addChild(target);
        Stage::instance().runWithScene(scene);
    }
    void TearDown() override { NDKHelper::clearForTests(); }
    std::vector<std::string> received(size_t from) const {
        std::vector<std::string> out;
        for (const auto& e : harness.events("bridge_in", from)) out.push_back(e.str("json"));
        return out;
    }
    DesktopJavaSide& side = DesktopJavaSide::instance();
    bvtest::GameHarness harness;
    Node* target = nullptr;
};

TEST_F(DesktopJavaSideTest, TheHostsInstallItAtLaunch) {
    EXPECT_EQ(platform::currentJavaSide(), &side);
    EXPECT_TRUE(side.options().headless);
    EXPECT_EQ(side.options().writablePath, harness.writable().path() + "/");
    EXPECT_EQ(side.options().galleryPath, harness.writable().path() + "/gallery/");
}

TEST_F(DesktopJavaSideTest, ABannerRequestIsAnsweredWithItsHeightOnTheNextFrame) {
    NDKHelper::AddSelector(
        "bannerSel", "returnFromBanner", [](Node*, Ref*) {}, target);
    size_t mark = harness.mark();
    Dictionary* params = Dictionary::create();
    params->setObject(String::create("loadADMob"), "bundleid");
    SendMessageWithParams("loadAdMobBanner", params);
    EXPECT_TRUE(side.isBannerLoaded());
    EXPECT_TRUE(side.isBannerShown());
    EXPECT_TRUE(received(mark).empty()) << "never answered from inside the send";
    harness.frames(1);
    EXPECT_EQ(received(mark),
              (std::vector<std::string>{
                  R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"50"}})"}));
    // The bridge stored the height and hid the banner until a screen places it.
    EXPECT_FALSE(side.isBannerShown());
    SendMessageWithParams("showAd", nullptr);
    EXPECT_TRUE(side.isBannerShown());
    SendMessageWithParams("hideAd", nullptr);
    EXPECT_FALSE(side.isBannerShown());
}

TEST_F(DesktopJavaSideTest, TheBannerHeightCanBeConfigured) {
    struct Case {
        const char* value;
        int height;
    } cases[] = {{nullptr, 50}, {"72", 72}, {"0", 0}, {"1000", 1000}, {"1001", 50},
                 {"-3", 50},    {"4x", 50}, {"", 50}, {" 60", 50}};
    for (const auto& c : cases) {
        ScopedEnv env("BRIGHTVALE_BANNER_HEIGHT", c.value);
        EXPECT_EQ(DesktopJavaSide::configuredBannerHeight(), c.height) << (c.value ? c.value : "(unset)");
    }
}

TEST_F(DesktopJavaSideTest, TheInterstitialClosesAfterThreeSecondsOfGameTime) {
    harness.frames(3);
    const double opened = harness.now();
    size_t mark = harness.mark();
    SendMessageWithParams("requestAdMobInterstitial", nullptr);
    EXPECT_TRUE(side.isInterstitialRequested());
    SendMessageWithParams("loadAdMobInterstitial", nullptr);
    EXPECT_TRUE(side.isInterstitialShown());
    harness.advance(2.9);
    EXPECT_TRUE(side.isInterstitialShown());
    SendMessageWithParams("loadAdMobInterstitial", nullptr);  // already up: ignored, not restarted
    harness.advance(0.2);
    EXPECT_FALSE(side.isInterstitialShown());
    auto in = harness.events("bridge_in", mark);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].str("json"), R"({"calling_method_name":"onCloseReturn"})");
    EXPECT_NEAR(in[0].t, opened + 3.0 + 1.0 / 30, 1e-6);
    harness.advance(5);
    EXPECT_EQ(harness.events("bridge_in", mark).size(), 1u);
}

// The application ends between a click on the panel and the next frame (the
// window closed right after the click): the answer the click posted belongs to
// the ended session and goes with it. The shutdown ran it after resetting the
// stage: the game got it after its end, and the trace recorded it after `exit`
// at time 0; nor may it reach the next launch.
TEST_F(DesktopJavaSideTest, AnAnswerStillQueuedAtTheEndGoesWithTheSession) {
    SendMessageWithParams("loadAdMobInterstitial", nullptr);
    harness.advance(1);
    const size_t mark = harness.mark();
    ASSERT_TRUE(harness.driver().clickAd());
    harness.driver().quit();
    harness.driver().shutdown();
    EXPECT_TRUE(harness.events("bridge_in", mark).empty()) << harness.describe({}, mark);
    EXPECT_EQ(harness.all().back().ev, "exit") << harness.describe({}, mark);
    harness.setUpOnly();
    harness.frames(2);
    EXPECT_TRUE(received(mark).empty());
}

TEST_F(DesktopJavaSideTest, AClickClosesTheInterstitialAtOnce) {
    EXPECT_FALSE(side.click()) << "no panel: the click is the game's";
    size_t mark = harness.mark();
    SendMessageWithParams("loadAdMobInterstitial", nullptr);
    harness.advance(1);
    EXPECT_TRUE(side.click());
    EXPECT_FALSE(side.isInterstitialShown());
    EXPECT_FALSE(side.click());
    harness.advance(4);
    EXPECT_EQ(received(mark), (std::vector<std::string>{R"({"calling_method_name":"onCloseReturn"})"}));
}

TEST_F(DesktopJavaSideTest, SavedPhotosGetNewNamesInTheGallery) {
    const std::string writable = harness.writable().path() + "/";
    const std::string gallery = writable + "gallery/";
    SendMessageWithParams("savePhoto", nullptr);
    EXPECT_TRUE(side.savedPhotos().empty()) << "nothing captured yet";
    EXPECT_FALSE(std::filesystem::exists(gallery + "Brightvale-0001.png"));

    std::ofstream(writable + "GalleryImageName.png", std::ios::binary) << "first photo";
    SendMessageWithParams("savePhoto", nullptr);
    std::ofstream(writable + "GalleryImageName.png", std::ios::binary) << "second photo";
    SendMessageWithParams("savePhoto", nullptr);
    ASSERT_EQ(side.savedPhotos(),
              (std::vector<std::string>{gallery + "Brightvale-0001.png", gallery + "Brightvale-0002.png"}));
    EXPECT_EQ(readAll(gallery + "Brightvale-0001.png"), "first photo");
    EXPECT_EQ(readAll(gallery + "Brightvale-0002.png"), "second photo");
    // A later launch keeps counting past what the folder already holds.
    std::filesystem::remove(gallery + "Brightvale-0001.png");
    side.start(side.options());
    SendMessageWithParams("savePhoto", nullptr);
    EXPECT_EQ(side.savedPhotos(), (std::vector<std::string>{gallery + "Brightvale-0001.png"}));
    EXPECT_EQ(readAll(gallery + "Brightvale-0002.png"), "second photo");
}

// A game killed while it saved a photo left the photo's temporary file in the
// gallery; the next start takes it away, and nothing of another program's.
TEST_F(DesktopJavaSideTest, AStartClearsWhatAKilledSaveLeftInTheGallery) {
    const std::string gallery = harness.writable().path() + "/gallery/";
    std::filesystem::create_directories(gallery);
    const pid_t child = fork();
    if (child == 0) {
        engine::TemporaryFile left(gallery + "Brightvale-0001.png");
        fputs("half a photo", left.stream());
        fflush(left.stream());
        raise(SIGKILL);
    }
    waitpid(child, nullptr, 0);
    std::ofstream(gallery + ".Holiday.png.a1B2c3.part") << "another program's";
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(gallery), {}), 2);
    side.start(DesktopJavaSide::hostOptions(true, harness.writable().path()));
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(gallery)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{".Holiday.png.a1B2c3.part"});
}

TEST_F(DesktopJavaSideTest, PhotosBeyondTheLaunchsBoundAreNotSavedAndSaidSoOnce) {
    const std::string writable = harness.writable().path() + "/";
    const std::string gallery = writable + "gallery/";
    std::filesystem::create_directories(gallery);
    std::ofstream(gallery + "Brightvale-0001.png", std::ios::binary) << "an earlier launch's photo";
    std::ofstream(writable + "GalleryImageName.png", std::ios::binary) << "photo";
    const size_t mark = harness.mark();
    for (size_t i = 0; i < DesktopJavaSide::kMaxPhotosPerLaunch + 5; ++i) SendMessageWithParams("savePhoto", nullptr);
    EXPECT_EQ(side.savedPhotos().size(), DesktopJavaSide::kMaxPhotosPerLaunch);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(gallery)) files += entry.is_regular_file();
    EXPECT_EQ(files, DesktopJavaSide::kMaxPhotosPerLaunch + 1) << "the bound's and the earlier photo, none deleted";
    EXPECT_EQ(readAll(gallery + "Brightvale-0001.png"), "an earlier launch's photo");
    int said = 0;
    for (const auto& e : harness.events("log", mark)) said += e.str("text").rfind("photos are no longer saved", 0) == 0;
    EXPECT_EQ(said, 1) << harness.describe({"log"}, mark);
    // The bound is a launch's: the next one saves again.
    side.start(side.options());
    SendMessageWithParams("savePhoto", nullptr);
    EXPECT_EQ(side.savedPhotos().size(), 1u);
}

TEST_F(DesktopJavaSideTest, WithAdsOffNoBannerIsReportedAndNoInterstitialShows) {
    DesktopJavaSide::Options options = side.options();
    options.ads = false;
    side.start(options);
    NDKHelper::AddSelector(
        "bannerSel", "returnFromBanner", [](Node*, Ref*) {}, target);
    const size_t mark = harness.mark();
    Dictionary* params = Dictionary::create();
    params->setObject(String::create("loadADMob"), "bundleid");
    SendMessageWithParams("loadAdMobBanner", params);
    SendMessageWithParams("showAd", nullptr);
    SendMessageWithParams("requestAdMobInterstitial", params);
    SendMessageWithParams("loadAdMobInterstitial", params);
    EXPECT_FALSE(side.isBannerLoaded());
    EXPECT_FALSE(side.isBannerShown());
    EXPECT_FALSE(side.isInterstitialShown());
    EXPECT_FALSE(side.click()) << "a click is the game's";
    harness.advance(5);
    EXPECT_TRUE(received(mark).empty()) << "no banner height and no close";
    EXPECT_EQ(harness.events("bridge_out", mark).size(), 4u) << "the game's messages still go out";
    auto isBlack = [](Color4B c) { return c.r == 0 && c.g == 0 && c.b == 0; };
    const Framebuffer& frame = bv::FrameRenderer::instance().drawStage();
    EXPECT_TRUE(isBlack(frame.pixelAt(480, 10)) && isBlack(frame.pixelAt(480, 400))) << "nothing drawn over the game";
    // Photos are no ad: they are still saved.
    std::ofstream(harness.writable().path() + "/GalleryImageName.png", std::ios::binary) << "photo";
    SendMessageWithParams("savePhoto", nullptr);
    EXPECT_EQ(side.savedPhotos().size(), 1u);
}

TEST_F(DesktopJavaSideTest, TheWindowsGalleryIsThePicturesFolder) {
    {
        ScopedEnv pictures("XDG_PICTURES_DIR", "/data/pics");
        EXPECT_EQ(DesktopJavaSide::defaultGalleryPath(false, "/w"), "/data/pics/Brightvale/");
        EXPECT_EQ(DesktopJavaSide::defaultGalleryPath(true, "/w"), "/w/gallery/");
    }
    ScopedEnv pictures("XDG_PICTURES_DIR", nullptr);
    {
        ScopedEnv home("HOME", "/home/kid");
        EXPECT_EQ(DesktopJavaSide::defaultGalleryPath(false, "/w/"), "/home/kid/Pictures/Brightvale/");
    }
    ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(DesktopJavaSide::defaultGalleryPath(false, "/w/"), "/w/gallery/");
}

TEST_F(DesktopJavaSideTest, FramesShowTheBannerStripAndTheInterstitialPanel) {
    auto& renderer = bv::FrameRenderer::instance();
    auto isBlack = [](Color4B c) { return c.r == 0 && c.g == 0 && c.b == 0; };
    const Framebuffer& plain = renderer.drawStage();
    EXPECT_TRUE(isBlack(plain.pixelAt(480, 10)));

    SendMessageWithParams("showAd", nullptr);
    const Framebuffer& banner = renderer.drawStage();
    EXPECT_FALSE(isBlack(banner.pixelAt(480, 10))) << "the strip along the top edge";
    EXPECT_FALSE(isBlack(banner.pixelAt(5, 49)));
    EXPECT_TRUE(isBlack(banner.pixelAt(480, 50))) << "50 pixels high";

    SendMessageWithParams("loadAdMobInterstitial", nullptr);
    const Framebuffer& panel = renderer.drawStage();
    Color4B card = panel.pixelAt(480, 400);
    EXPECT_GT(card.r, 200);
    EXPECT_GT(card.g, 200);
    side.click();
    SendMessageWithParams("hideAd", nullptr);
    EXPECT_TRUE(isBlack(renderer.drawStage().pixelAt(480, 400)));
}

// Counts the pixels of a colour in a rectangle of the frame.
int countPixels(const Framebuffer& fb, int x0, int y0, int x1, int y1, Color4B c) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Color4B p = fb.pixelAt(x, y);
            n += p.r == c.r && p.g == c.g && p.b == c.b;
        }
    return n;
}

TEST_F(DesktopJavaSideTest, ThePanelsSayTheyAreSimulatedAdsAndThePanelCountsDown) {
    auto& renderer = bv::FrameRenderer::instance();
    SendMessageWithParams("showAd", nullptr);
    EXPECT_GT(countPixels(renderer.drawStage(), 240, 0, 720, 50, {40, 40, 40, 255}), 100) << "the banner's label";

    SendMessageWithParams("loadAdMobInterstitial", nullptr);
    harness.frames(3);
    const Framebuffer& early = renderer.drawStage();
    EXPECT_GT(countPixels(early, 192, 106, 690, 184, {255, 255, 255, 255}), 200) << "the title in the header";
    EXPECT_GT(countPixels(early, 690, 118, 750, 178, {255, 255, 255, 255}), 20) << "the close mark's cross";
    // The countdown line sits just above the time bar.
    const std::vector<uint8_t> before(early.data(), early.data() + early.byteSize());
    harness.frames(30);
    const Framebuffer& later = renderer.drawStage();
    int changed = 0;
    for (int y = 470; y < 505; ++y)
        for (int x = 192; x < 768; ++x) {
            const size_t at = (static_cast<size_t>(y) * later.width() + x) * 4;
            changed += before[at] != later.data()[at];
        }
    EXPECT_GT(changed, 10) << "a second later the countdown shows another number";
    EXPECT_EQ(side.interstitialCountdown(), "Closes in 2 s - click to close");
    harness.frames(30);
    EXPECT_EQ(side.interstitialCountdown(), "Closes in 1 s - click to close");
    side.click();
}

TEST_F(DesktopJavaSideTest, APhotoHoldsTheGamesPictureWithoutTheBannerOrThePanel) {
    SendMessageWithParams("showAd", nullptr);
    SendMessageWithParams("loadAdMobInterstitial", nullptr);
    ASSERT_TRUE(side.isBannerShown() && side.isInterstitialShown());
    bool ok = false;
    std::string path;
    captureScreen(
        [&](bool succeeded, const std::string& file) {
            ok = succeeded;
            path = file;
        },
        "photo.png");
    harness.frames(2);
    ASSERT_TRUE(ok);
    Image photo;
    std::string error;
    ASSERT_TRUE(decodePngFile(path, photo, error)) << error;
    auto rgb = [&photo](int x, int y) {
        const uint8_t* p = &photo.pixels[(static_cast<size_t>(y) * photo.width + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(rgb(480, 10), (std::vector<int>{0, 0, 0})) << "no banner strip in the photo";
    EXPECT_EQ(rgb(480, 400), (std::vector<int>{0, 0, 0})) << "no interstitial panel in the photo";
    const Framebuffer& window = bv::FrameRenderer::instance().drawStage();
    EXPECT_NE(window.pixelAt(480, 10).r, 0) << "the window still shows the banner";
    EXPECT_NE(window.pixelAt(480, 400).r, 0) << "and the panel";
}

}  // namespace
