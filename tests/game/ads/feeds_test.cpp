// The feed parsers and the store-link check: field values after the last "=",
// integers read from the start of a value, the nine-field and nine-piece
// limits, the exit feed's five values, and which app ids may reach the store.
#include "game/ads/feeds.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/core/trace.h"

using game::ExitFeed;
using game::StartFeed;

namespace {

TEST(FeedsTest, FieldValueIsTheTextAfterTheLastEquals) {
    struct Case {
        const char* field;
        const char* value;
    } cases[] = {
        {"useCase=3", "3"},     {"a=b=c", "c"},
        {"useCase", "useCase"},  // no "=": the field is its own value
        {"newImage=", ""},      {"", ""},
        {"=on", "on"},          {" adImage = http://x/y.png \r\n", "http://x/y.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(game::feedFieldValue(c.field), c.value) << "field [" << c.field << "]";
}

TEST(FeedsTest, LeadingIntegerReadsDigitsAtTheStartOnly) {
    struct Case {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"3", 3},
        {"  42", 42},
        {"+7", 7},
        {"-5", -5},
        {"12abc", 12},
        {"0", 0},
        {"007", 7},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {" - 3", std::nullopt},
        {"x12", std::nullopt},
        {"useCase", std::nullopt},
        {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(game::leadingInt(c.text), c.value) << "text [" << c.text << "]";
}

TEST(FeedsTest, StartFeedOfNineFields) {
    StartFeed f = game::parseStartFeed(
        "ad=on|policy=off|useCase=3|load=2|show=0|apps=a.b,c.d,e.f,g.h|newImage=|promoted=net.x.Promo|adImage=");
    EXPECT_EQ(f.fieldCount, 9);
    EXPECT_TRUE(f.switch1);
    EXPECT_FALSE(f.switch2);
    EXPECT_EQ(f.useCase, 3);
    EXPECT_EQ(f.load, 2);
    EXPECT_EQ(f.show, 0);
    EXPECT_EQ(f.newAppIds, (std::vector<std::string>{"a.b", "c.d", "e.f", "g.h"}));
    EXPECT_EQ(f.newAppsImage, "");
    EXPECT_EQ(f.promotedAppId, "net.x.Promo");
    EXPECT_EQ(f.adImage, "");
}

TEST(FeedsTest, StartFeedEdgeCases) {
    // Fields past the ninth are ignored, not folded into the ninth.
    StartFeed extra = game::parseStartFeed("on|on|1|2|3|a.b|http://n|c.d|http://ad|tenth=x|eleventh");
    EXPECT_EQ(extra.fieldCount, 9);
    EXPECT_EQ(extra.adImage, "http://ad");

    // Bare values, a trailing line end, a switch that is not exactly "on".
    StartFeed bare = game::parseStartFeed("ON|on|useCase|load=-4|show=-1|a.b|n|p.q|http://s/ad.png\n");
    EXPECT_FALSE(bare.switch1);
    EXPECT_TRUE(bare.switch2);
    EXPECT_EQ(bare.useCase, std::nullopt);  // "useCase" is its own value, not a number
    EXPECT_EQ(bare.load, 0);                // negative seconds count as none
    EXPECT_EQ(bare.show, 0);
    EXPECT_EQ(bare.adImage, "http://s/ad.png");

    // A short feed leaves the missing fields empty.
    StartFeed shortFeed = game::parseStartFeed("on|off|5");
    EXPECT_EQ(shortFeed.fieldCount, 3);
    EXPECT_EQ(shortFeed.useCase, 5);
    EXPECT_EQ(shortFeed.load, std::nullopt);
    EXPECT_TRUE(shortFeed.newAppIds.empty());
    EXPECT_EQ(shortFeed.promotedAppId, "");

    // At most four new-app ids.
    StartFeed many = game::parseStartFeed("|||||a.a,b.b,c.c,d.d,e.e,f.f");
    EXPECT_EQ(many.newAppIds.size(), 4u);

    // Nothing at all.
    StartFeed empty = game::parseStartFeed("");
    EXPECT_EQ(empty.fieldCount, 1);
    EXPECT_FALSE(empty.switch1);
    EXPECT_EQ(empty.useCase, std::nullopt);
}

TEST(FeedsTest, ExitFeedYieldsItsFiveValues) {
    ExitFeed f = game::parseExitFeed("<ids>p,q,r,s</ids><img>u</img>");
    EXPECT_EQ(f.appIds, (std::array<std::string, 4>{"p", "q", "r", "s"}));
    EXPECT_EQ(f.image, "u");
}

TEST(FeedsTest, ExitFeedEdgeCases) {
    // A "," inside the address does not cut it.
    ExitFeed comma = game::parseExitFeed("<ids>a.a,b.b,c.c,d.d</ids><img>http://h/x,y.png</img>\n");
    EXPECT_EQ(comma.appIds[3], "d.d");
    EXPECT_EQ(comma.image, "http://h/x,y.png");

    // Pieces past the ninth are never read; ids beyond the fourth are ignored.
    ExitFeed many = game::parseExitFeed("<ids>1,2,3,4,5,6,7,8,9,10</ids><img>u</img>");
    EXPECT_EQ(many.appIds, (std::array<std::string, 4>{"1", "2", "3", "4"}));
    EXPECT_EQ(many.image, "u");

    // Missing markers and pieces: values stay empty, nothing is made up.
    ExitFeed bare = game::parseExitFeed("p,q");
    EXPECT_EQ(bare.appIds, (std::array<std::string, 4>{"p", "q", "", ""}));
    EXPECT_EQ(bare.image, "");
    ExitFeed unclosed = game::parseExitFeed("<ids>p,q,r,s</ids><img>http://h/x.png");
    EXPECT_EQ(unclosed.image, "");
    ExitFeed nothing = game::parseExitFeed("NULL");
    EXPECT_EQ(nothing.appIds[0], "NULL");  // harmless: not a package name, never opened
    EXPECT_FALSE(game::isStoreAppId(nothing.appIds[0]));
}

TEST(FeedsTest, OnlyPackageNamesAreStoreIds) {
    const char* good[] = {"net.fernlight.Brightvale", "a.b", "com.maker.app_2", "A1.b_c.D9"};
    const char* bad[] = {"",
                         "single",
                         "net.fernlight.App&referrer=x",
                         "net.fernlight/../x",
                         "net/fernlight.app",
                         "net..app",
                         ".net.app",
                         "net.app.",
                         "net.1app",
                         "_net.app",
                         "net.app ",
                         "net.app\n",
                         "net.app?x=1",
                         "net.app#frag",
                         "net.ap%70",
                         "net.\xc3\xa9t\xc3\xa9"};
    for (const char* id : good) EXPECT_TRUE(game::isStoreAppId(id)) << id;
    for (const char* id : bad) EXPECT_FALSE(game::isStoreAppId(id)) << id;
    EXPECT_FALSE(game::isStoreAppId("a." + std::string(300, 'b')));
}

TEST(FeedsTest, StorePageOpensOnlyForPackageNames) {
    engine::trace::MemoryRecorder recorder;
    engine::trace::addRecorder(&recorder);
    EXPECT_TRUE(game::openStorePage("net.fernlight.AppOne"));
    EXPECT_FALSE(game::openStorePage("net.fernlight.AppOne&x=1"));
    EXPECT_FALSE(game::openStorePage("net.fernlight/AppOne"));
    engine::trace::removeRecorder(&recorder);

    std::vector<std::string> urls, logs;
    for (const auto& e : recorder.events) {
        if (e.ev == "url") urls.push_back(e.str("url"));
        if (e.ev == "log") logs.push_back(e.str("text"));
    }
    EXPECT_EQ(urls, (std::vector<std::string>{"market://details?id=net.fernlight.AppOne"}));
    ASSERT_GE(logs.size(), 3u);
    EXPECT_NE(logs[logs.size() - 2].find("not a package name"), std::string::npos) << logs[logs.size() - 2];
    EXPECT_NE(logs.back().find("net.fernlight/AppOne"), std::string::npos) << logs.back();
}

}  // namespace
