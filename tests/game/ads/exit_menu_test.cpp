// The exit overlay on a screen: the back key opening and closing the dialog
// with the touch lock, "no", "yes" and the rating link, the promotional layout
// with one row of the exit picture chosen at each opening, store ids that are
// refused, and the banner put back when the dialog closes.
#include "game/ads/exit_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/graphics/texture.h"
#include "engine/scene/sprite.h"
#include "engine/stage.h"
#include "engine/ui/menu.h"
#include "promotion_server.h"
#include "support/game_harness.h"
#include "support/screens.h"

using namespace engine;
using namespace adstest;

namespace {

using Host = bvtest::PlainScreen;

class ExitMenuTest : public FeedTest {
protected:
    Host* host = nullptr;
    Menu* menu = nullptr;
    exitMenu* overlay = nullptr;
    // Downloads the feeds and pictures as the splash would have.
    void downloadPictures() {
        Promotion::instance()->callForLinks();
        settle();
        ASSERT_TRUE(store().getBool("downloadExitImageComplete"));
    }
    // A screen carrying the overlay at z-order 100, with a menu of one item.
    void build() {
        Scene* scene = Scene::create();
        host = Host::create();
        scene->addChild(host);
        menu = Menu::create({MenuItemImage::create("home.png", "home.png", [](Ref*) {})});
        host->addChild(menu, 1);
        Stage::instance().runWithScene(scene);
        overlay = exitMenu::createExitMenu(menu, host);
        ASSERT_NE(overlay, nullptr);
        host->addChild(overlay, 100);
        settle();
        ASSERT_FALSE(overlay->isBuilding());
    }
    bool touchesOn() { return store().getBool("touchState", true); }
    std::vector<std::string> urls(size_t from) {
        std::vector<std::string> out;
        for (const auto& e : game.events("url", from)) out.push_back(e.str("url"));
        return out;
    }
    std::vector<std::string> bridge(size_t from) {
        std::vector<std::string> out;
        for (const auto& e : game.events("bridge_out", from)) {
            const std::string json = e.str("json");
            for (const char* m : {"showAd", "hideAd"})
                if (json.find(std::string("\"") + m + "\"") != std::string::npos) out.push_back(m);
        }
        return out;
    }
    const trace::Event* lastAnim(const std::string& name, size_t from) {
        static trace::Event found;
        bool any = false;
        for (const auto& e : game.events("anim", from))
            if (e.str("name") == name) found = e, any = true;
        return any ? &found : nullptr;
    }
    void open() {
        game.driver().keyBack();
        ASSERT_TRUE(overlay->isShown());
        game.advance(0.5);  // the dialog has dropped into place
    }
};

TEST_F(ExitMenuTest, BackKeyOpensAndClosesTheDialogWithTouchesLocked) {
    build();
    EXPECT_FALSE(overlay->dialog().isPromotional());
    size_t mark = game.mark();
    game.driver().keyBack();
    EXPECT_TRUE(overlay->isShown());
    EXPECT_FALSE(touchesOn());
    EXPECT_FALSE(menu->isEnabled());
    ASSERT_NE(lastAnim("exitIn", mark), nullptr) << game.describe({"anim"}, mark);
    EXPECT_EQ(lastAnim("exitIn", mark)->str("file"), "exitMenu.csb");
    EXPECT_EQ(bridge(mark), (std::vector<std::string>{"hideAd"}));

    game.advance(1.0);
    EXPECT_FALSE(touchesOn()) << "the lock holds while the dialog is open";
    mark = game.mark();
    game.driver().keyBack();
    EXPECT_FALSE(overlay->isShown());
    EXPECT_TRUE(menu->isEnabled());
    const trace::Event* out = lastAnim("exitOut", mark);
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(touchesOn());
    game.advance(0.6);
    EXPECT_TRUE(touchesOn());
    std::vector<double> unlocks;
    for (const auto& e : game.events("setting", mark))
        if (e.str("key") == "touchState" && e.get("value")->asBool()) unlocks.push_back(e.t);
    ASSERT_EQ(unlocks.size(), 1u);
    EXPECT_NEAR(unlocks[0] - out->t, 0.5, 1.0 / 30 + 1e-6);
}

// A desktop keyboard's Backspace is the back key too; another key is not.
TEST_F(ExitMenuTest, BackspaceOpensAndClosesTheDialogAndOtherKeysDoNot) {
    build();
    game.driver().pressKey(KeyCode::Enter);
    EXPECT_FALSE(overlay->isShown());
    game.driver().pressKey(KeyCode::Backspace);
    EXPECT_TRUE(overlay->isShown());
    game.advance(1.0);
    game.driver().pressKey(KeyCode::Backspace);
    EXPECT_FALSE(overlay->isShown());
}

TEST_F(ExitMenuTest, NoAndASecondBackLeaveTheGameUntouched) {
    build();
    size_t mark = game.mark();
    open();
    game.tap("@no");
    EXPECT_FALSE(overlay->isShown());
    game.advance(0.6);
    open();
    game.driver().keyBack();
    game.advance(0.6);
    EXPECT_FALSE(Stage::instance().hasEnded());
    EXPECT_TRUE(game.events("scene", mark).empty());
    EXPECT_TRUE(game.events("exit", mark).empty());
    EXPECT_TRUE(urls(mark).empty());
    EXPECT_TRUE(touchesOn());
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(Stage::instance().getRunningScene(), host->getParent());
}

TEST_F(ExitMenuTest, YesEndsTheApplication) {
    build();
    open();
    size_t mark = game.mark();
    game.tap("@yes");
    EXPECT_TRUE(Stage::instance().hasEnded());
    EXPECT_EQ(game.events("exit", mark).size(), 1u);
}

TEST_F(ExitMenuTest, AClosedDialogIgnoresTaps) {
    build();
    open();
    const Vec2 yes = game.point("@yes");
    const Vec2 no = game.point("@no");
    game.driver().keyBack();
    game.advance(0.6);
    size_t mark = game.mark();
    game.tap(yes);
    game.tap(no);
    EXPECT_FALSE(Stage::instance().hasEnded());
    EXPECT_TRUE(game.events("anim", mark).empty());
}

TEST_F(ExitMenuTest, ReopeningWithinTheUnlockDelayKeepsTouchesLocked) {
    build();
    open();
    game.driver().keyBack();
    game.advance(0.2);
    game.driver().keyBack();
    ASSERT_TRUE(overlay->isShown());
    game.advance(1.0);
    EXPECT_FALSE(touchesOn());
}

TEST_F(ExitMenuTest, TheBannerComesBackUnlessTheLoadingOverlayIsUp) {
    build();
    open();
    size_t mark = game.mark();
    game.driver().keyBack();
    EXPECT_EQ(bridge(mark), (std::vector<std::string>{"showAd"}));

    game.advance(0.6);
    open();
    store().setBool("isOnLoading", true);
    host->setScaleY(0.8f);
    mark = game.mark();
    game.driver().keyBack();
    EXPECT_EQ(bridge(mark), (std::vector<std::string>{"showAd", "hideAd"}));
    EXPECT_FLOAT_EQ(host->getScaleY(), 1.0f);
}

TEST_F(ExitMenuTest, PromotionalDialogShowsOneRowChosenAtEachOpening) {
    downloadPictures();
    build();
    ASSERT_TRUE(overlay->dialog().isPromotional());
    EXPECT_NE(game.driver().findNode("rateus"), nullptr);
    srand48(7);
    std::set<int> rows;
    for (int i = 0; i < 16; ++i) {
        open();
        const int r = overlay->dialog().row();
        rows.insert(r);
        const Rect left = overlay->dialog().icon(0)->getTextureRect();
        const Rect right = overlay->dialog().icon(1)->getTextureRect();
        EXPECT_EQ(left, Rect(0, 200.0f * r, 200, 200));
        EXPECT_EQ(right, Rect(200, 200.0f * r, 200, 200));
        EXPECT_EQ(overlay->dialog().icon(0)->getTexture()->getPath(), store().getString("exitImagePath"));
        game.driver().keyBack();
        game.advance(0.6);
    }
    EXPECT_EQ(rows, (std::set<int>{0, 1})) << "both rows come up over sixteen openings";
}

TEST_F(ExitMenuTest, IconsAndRatingOpenTheirStorePages) {
    downloadPictures();
    build();
    const char* ids[] = {"net.fernlight.ExitOne", "net.fernlight.ExitTwo", "net.fernlight.ExitThree",
                         "net.fernlight.ExitFour"};
    for (int icon = 0; icon < 2; ++icon) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            open();
            const int r = overlay->dialog().row();
            size_t mark = game.mark();
            game.tap(icon == 0 ? "@exitAd_0" : "@exitAd_1");
            EXPECT_FALSE(overlay->isShown());
            EXPECT_EQ(urls(mark), (std::vector<std::string>{std::string("market://details?id=") + ids[2 * r + icon]}));
            game.advance(0.6);
        }
    }
    open();
    size_t mark = game.mark();
    game.tap("@rateus");
    EXPECT_EQ(urls(mark), (std::vector<std::string>{"market://details?id=net.fernlight.Brightvale"}));
    EXPECT_FALSE(Stage::instance().hasEnded());
}

TEST_F(ExitMenuTest, IdsThatAreNotPackageNamesAreNeverOpened) {
    server->setFeed(kExitPath,
                    "<ids>net.x.One&referrer=evil,net.x/../Two,intent://x,net.x.Four#y</ids>"
                    "<img>{{SERVER}}/pictures/exitImage.png</img>");
    downloadPictures();
    build();
    ASSERT_TRUE(overlay->dialog().isPromotional());
    size_t mark = game.mark();
    for (int i = 0; i < 6; ++i) {
        open();
        game.tap(i % 2 ? "@exitAd_1" : "@exitAd_0");
        EXPECT_FALSE(overlay->isShown()) << "the dialog still closes";
        game.advance(0.6);
    }
    EXPECT_TRUE(urls(mark).empty()) << game.describe({"url"}, mark);
    bool explained = false;
    for (const auto& e : game.events("log", mark))
        explained = explained || e.str("text").find("not a package name") != std::string::npos;
    EXPECT_TRUE(explained);
}

TEST_F(ExitMenuTest, AMissingPicturePathFallsBackToTheDefaultDialogWithOneBackKey) {
    downloadPictures();
    store().setString("exitImagePath", "NULL");
    build();
    EXPECT_FALSE(overlay->dialog().isPromotional());
    EXPECT_EQ(game.driver().findNode("exitAd_0"), nullptr);
    EXPECT_EQ(game.driver().findNode("text")->getParent()->getName(), "exitMenu");
    game.driver().keyBack();
    EXPECT_TRUE(overlay->isShown()) << "one press opens it (and does not close it again)";
    game.advance(0.5);
    game.tap("@no");
    EXPECT_FALSE(overlay->isShown());
}

TEST_F(ExitMenuTest, APictureThatIsNotAnImageFallsBackToTheDefaultDialog) {
    server->set("/pictures/exitImage.png", {200, "this is not a png"});
    downloadPictures();
    size_t mark = game.mark();
    build();
    EXPECT_FALSE(overlay->dialog().isPromotional());
    EXPECT_TRUE(game.events("missing", mark).empty()) << game.describe({"missing"}, mark);
}

TEST_F(ExitMenuTest, TheFeedAnswerAfterTheScreenIsGoneIsIgnored) {
    downloadPictures();
    Scene* scene = Scene::create();
    host = Host::create();
    scene->addChild(host);
    Stage::instance().runWithScene(scene);
    {
        exitMenu* gone = exitMenu::createExitMenu(nullptr, host);
        ASSERT_TRUE(gone->isBuilding());  // its exit feed is on the way
    }
    settle();  // the overlay was never added: it is freed before the answer comes
    EXPECT_FALSE(net::busy());
    EXPECT_FALSE(Stage::instance().hasEnded());
}

}  // namespace
