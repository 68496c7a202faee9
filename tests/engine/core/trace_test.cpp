// Trace lines: the fixed head, typed values, and valid JSON whatever the text.
#include "engine/core/trace.h"

#include <gtest/gtest.h>
#include <jansson.h>

using engine::trace::Event;

namespace {

TEST(TraceLine, HeadThenTypedFields) {
    // The time is cut to three decimals, 1/3 giving 0.333, and the fields keep the order they are
    // given in.
    Event e{1.0 / 3, 10, "effect", {{"file", "sounds/a.mp3"}, {"loop", false}, {"id", 3u}, {"value", 0.5}}};
    EXPECT_EQ(e.toJson(),
              R"({"t":0.333,"frame":10,"ev":"effect","file":"sounds/a.mp3","loop":false,"id":3,"value":0.5})");
}

TEST(TraceLine, TextThatIsNotUtf8StillMakesValidJson) {
    // The text with a NUL passes its length, 6; without it the string would end at "nul".
    const std::string texts[] = {
        "caf\xC3\xA9",       "bad \xFF byte",           "cut \xE2\x82",          "surrogate \xED\xA0\x80",
        "overlong \xC0\xAF", std::string("nul\0in", 6), "quote \" and \\ and \n"};
    for (const auto& text : texts) {
        Event e{0, 0, "log", {{"text", text}}};
        json_error_t err;
        // jansson refuses an escaped NUL inside a string unless JSON_ALLOW_NUL is set, so that
        // text would fail to parse without the flag.
        json_t* parsed = json_loads(e.toJson().c_str(), JSON_ALLOW_NUL, &err);
        ASSERT_NE(parsed, nullptr) << e.toJson() << ": " << err.text;
        EXPECT_TRUE(json_is_string(json_object_get(parsed, "text")));
        json_decref(parsed);
    }
    Event ok{0, 0, "log", {{"text", "caf\xC3\xA9"}}};
    EXPECT_NE(ok.toJson().find("caf\xC3\xA9"), std::string::npos) << "valid text is kept as it is";
}

}  // namespace
