// The list of names the game asks its pack for: its text form read back as
// written, lines that are not names refused with their number, a picture asked
// for as an image and as a frame listed once, and what a run asks that the list
// lacks; the list built into the program reads.
#include "app/pack_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using engine::AskedKind;

TEST(PackNames, TheTextFormReadsBackAsWrittenWithAPictureListedOnce) {
    bv::PackNames names;
    names[{AskedKind::SceneFile, "MainMenu.csb"}] = {"MainMenu"};
    names[{AskedKind::Node, "MainMenu.csb:Girl1/Main"}] = {"MainMenu"};
    names[{AskedKind::Image, "bettefly/1.png"}] = {"GamePlayScenceSpa"};
    names[{AskedKind::FramePicture, "bettefly/1.png"}] = {"GamePlayScenceMovie"};
    names[{AskedKind::Sound, "sounds/tick-sound.mp3"}] = {"GamePlayScenceSpa", "GamePlayScenceMovie"};
    const std::string text = bv::formatPackNames(names);
    EXPECT_NE(text.find("scene\tMainMenu.csb\tMainMenu\n"
                        "node\tMainMenu.csb:Girl1/Main\tMainMenu\n"
                        "frame\tbettefly/1.png\tGamePlayScenceMovie,GamePlayScenceSpa\n"
                        "sound\tsounds/tick-sound.mp3\tGamePlayScenceMovie,GamePlayScenceSpa\n"),
              std::string::npos)
        << text;
    bv::PackNames read;
    std::string error;
    ASSERT_TRUE(bv::parsePackNames(text, read, error)) << error;
    EXPECT_EQ(bv::formatPackNames(read), text);
    EXPECT_TRUE(bv::namesLacking(read, names).empty()) << "an image is covered by its frame";

    bv::PackNames run;
    run[{AskedKind::Sound, "sounds/tick-sound.mp3"}] = {"GamePlayScencePark"};  // another screen: still listed
    run[{AskedKind::Animation, "MainMenu.csb:wave"}] = {"MainMenu"};
    run[{AskedKind::Node, "MainMenu.csb:Girl2"}] = {"MainMenu"};
    const auto lacking = bv::namesLacking(read, run);
    ASSERT_EQ(lacking.size(), 2u);
    EXPECT_EQ(lacking[0].name, "MainMenu.csb:Girl2");
    EXPECT_EQ(lacking[1].name, "MainMenu.csb:wave");
}

TEST(PackNames, TheScreensThatAskWhileBeingBuiltAreMarkedAndReadBack) {
    bv::PackNames names, building;
    names[{AskedKind::Image, "home.png"}] = {"MainMenu", "GamePlayScenceSpa"};
    names[{AskedKind::FramePicture, "home.png"}] = {"GamePlayScenceMovie"};
    building[{AskedKind::Image, "home.png"}] = {"GamePlayScenceSpa"};
    names[{AskedKind::Sound, "sounds/pop.mp3"}] = {"MainMenu"};
    const std::string text = bv::formatPackNames(names, &building);
    EXPECT_NE(text.find("frame\thome.png\tGamePlayScenceMovie,GamePlayScenceSpa*,MainMenu\n"
                        "sound\tsounds/pop.mp3\tMainMenu\n"),
              std::string::npos)
        << text;
    bv::PackNames read, readBuilding;
    std::string error;
    ASSERT_TRUE(bv::parsePackNames(text, read, error, &readBuilding)) << error;
    EXPECT_EQ(read.at({AskedKind::FramePicture, "home.png"}),
              (std::set<std::string>{"GamePlayScenceMovie", "GamePlayScenceSpa", "MainMenu"}))
        << "the mark is not part of the screen's name";
    EXPECT_EQ(readBuilding.at({AskedKind::FramePicture, "home.png"}), std::set<std::string>{"GamePlayScenceSpa"});
    EXPECT_EQ(bv::formatPackNames(read, &readBuilding), text);
    EXPECT_FALSE(bv::gamePackBuildNames().empty()) << "the built-in list marks its screens' first frames";
}

TEST(PackNames, ALineThatIsNotANameIsRefusedWithItsNumber) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"# a comment\nscene\tA.csb\n", "line 2: not <kind> TAB <name> TAB <screens>"},
        {"picture\ta.png\tMainMenu\n", "line 1: not <kind> TAB <name> TAB <screens>"},
        {"sound\t\tMainMenu\n", "line 1: not <kind> TAB <name> TAB <screens>"},
        {"\nnode\tGirl1/Main\tMainMenu\n", "line 2: a node is named <file>:<name>"},
        {"image\ta.png\tMainMenu,Story**\n", "line 1: a screen is <name> or <name>*, with no other *"},
    };
    for (const auto& c : cases) {
        bv::PackNames names;
        std::string error;
        EXPECT_FALSE(bv::parsePackNames(c.text, names, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(PackNames, TheBuiltInListNamesTheLaunchScreensFiles) {
    const bv::PackNames& names = bv::gamePackNames();
    ASSERT_FALSE(names.empty()) << "app/pack_names.txt did not read: make pack-names writes it";
    EXPECT_TRUE(names.count({AskedKind::SceneFile, "MainMenu.csb"}));
    EXPECT_TRUE(names.at({AskedKind::SceneFile, "splashLandFernlight.csb"}).count("Splash"));
}

}  // namespace
