// Guards the config.json reader: the shapes packs in circulation use are read as written, and
// every malformed or dangerous one is refused with its reason instead of reaching the loader.
#include "core/soundpack/PackConfig.h"
#include "core/soundpack/PackLimits.h"
#include "core/soundpack/PackNames.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace {

PackConfig accepted(const std::string& text) {
    auto result = parsePackConfig(text);
    if (!result) {
        ADD_FAILURE() << "refused: " << result.error() << "\n" << text;
        return {};
    }
    return *result;
}

TEST(PackConfig, ReadsAVersion1SinglePackInKeyCodeOrder) {
    const PackConfig config = accepted(
        R"({"id":"x","name":"Cream","key_define_type":"single","includes_numpad":false,
            "sound":"sound.ogg","defines":{"57":[400,120.5],"9":[0,80],"30":[100,90],"2":null}})");
    EXPECT_EQ(config.version, 1);
    EXPECT_EQ(config.name, "Cream");
    EXPECT_EQ(config.layout, PackLayout::single);
    EXPECT_EQ(config.sound, "sound.ogg");
    ASSERT_EQ(config.defines.size(), 3U); // null: no sound for key 2
    EXPECT_EQ(config.defines[0].scanCode, 9U);
    EXPECT_EQ(config.defines[1].scanCode, 30U);
    EXPECT_EQ(config.defines[2].scanCode, 57U);
    EXPECT_EQ(config.defines[2].slice, (PackSlice{400, 120.5}));
    EXPECT_EQ(referencedFiles(config), std::vector<std::string>{"sound.ogg"});
}

TEST(PackConfig, ReadsMultiAndVersion2Packs) {
    const PackConfig multi = accepted(
        R"({"key_define_type":"multi","sound":"d.wav","defines":{"30":"a.wav","31":"a.wav",
            "14":"keys/back.mp3"}})");
    EXPECT_EQ(multi.layout, PackLayout::multi);
    EXPECT_EQ(referencedFiles(multi),
              (std::vector<std::string>{"d.wav", "keys/back.mp3", "a.wav"}));
    const PackConfig two = accepted(
        R"({"version":2,"key_define_type":"single","sound":"s.flac","defines":{"3612":[0,50]}})");
    EXPECT_EQ(two.version, 2);
    EXPECT_EQ(two.defines.at(0).scanCode, 3612U);
    // A multi pack may leave the default out.
    EXPECT_TRUE(accepted(R"({"key_define_type":"multi","defines":{"30":"a.wav"}})").sound.empty());
}

TEST(PackConfig, RefusesEveryMalformedShapeWithItsReason) {
    const std::string big(pack_limits::kMaxConfigBytes + 1, ' ');
    const struct {
        std::string text;
        std::string reasonPart;
    } cases[] = {
        {R"({"key_define_type":"single")", "not valid JSON"},
        {R"([1,2])", "must be a JSON object"},
        {R"({"version":3,"key_define_type":"multi","defines":{"1":"a.wav"}})", "\"version\""},
        {R"({"defines":{"1":"a.wav"}})", "key_define_type"},
        {R"({"key_define_type":"single","defines":{"1":[0,1]}})", "\"sound\" is required"},
        {R"({"key_define_type":"multi","defines":[]})", "\"defines\" must be an object"},
        {R"({"key_define_type":"multi","defines":{"KeyA":"a.wav"}})", "not a key code"},
        {R"({"key_define_type":"multi","defines":{"99999":"a.wav"}})", "not a key code"},
        {R"({"key_define_type":"single","sound":"s.wav","defines":{"1":[0]}})", "[start_ms"},
        {R"({"key_define_type":"single","sound":"s.wav","defines":{"1":"a.wav"}})", "[start_ms"},
        {R"({"key_define_type":"single","sound":"s.wav","defines":{"1":[-5,10]}})", "start of 0"},
        {R"({"key_define_type":"single","sound":"s.wav","defines":{"1":[5,0]}})", "positive"},
        {R"({"key_define_type":"single","sound":"s.wav","defines":{"1":[0,6000]}})",
         "at most 5000"},
        // Past any integer type: the reason still names the value.
        {R"({"key_define_type":"single","sound":"s.wav","defines":{"1":[0,5.9e66]}})",
         "slice lasts 5.9e+66 ms (at most 5000 ms)"},
        {R"({"key_define_type":"single","sound":"s.wav","defines":{"1":[1e300,10]}})",
         "slice starts at 1e+300 ms, past the longest sound a pack may hold (600 s)"},
        {R"({"key_define_type":"multi","defines":{"1":"../secret.wav"}})", "leaves the pack"},
        {R"({"key_define_type":"multi","defines":{"1":"/etc/passwd"}})", "leaves the pack"},
        {R"({"key_define_type":"multi","defines":{"1":"a\\..\\..\\b.wav"}})", "leaves the pack"},
        {R"({"key_define_type":"multi","defines":{"1":"a//b.wav"}})", "leaves the pack"},
        {R"({"key_define_type":"single","sound":"./../s.wav","defines":{"1":[0,1]}})",
         "leaves the pack"},
        {R"({"key_define_type":"multi","defines":{"1":7}})", "must be a file name"},
        {R"({"key_define_type":"multi","defines":{"1":null}})", "defines no sound"},
        {R"({"name":5,"key_define_type":"multi","defines":{"1":"a.wav"}})", "\"name\""},
        {big, "too large"},
    };
    for (const auto& c : cases) {
        const auto result = parsePackConfig(c.text);
        ASSERT_FALSE(result) << c.text.substr(0, 120);
        EXPECT_NE(result.error().find(c.reasonPart), std::string::npos)
            << c.text.substr(0, 120) << " → " << result.error();
    }
}

TEST(PackNames, AcceptOnlyPlainRelativeNamesAndFolderIds) {
    EXPECT_TRUE(isSafePackFileName("a.wav"));
    EXPECT_TRUE(isSafePackFileName("keys/a b.ogg"));
    EXPECT_TRUE(isSafePackFileName("..a.wav")); // a name starting with dots is still inside
    for (const char* bad : {"", "/a.wav", "..", "a/../../b", "a/./b", "a/", "a\\b", "a\nb"}) {
        EXPECT_FALSE(isSafePackFileName(bad)) << bad;
    }
    EXPECT_FALSE(isSafePackFileName(std::string(300, 'a')));
    EXPECT_TRUE(isValidPackId("nk-cream_2.0"));
    for (const char* bad : {"", ".hidden", "a/b", "..", "a b", "ü"}) {
        EXPECT_FALSE(isValidPackId(bad)) << bad;
    }
}

} // namespace
} // namespace kivo
