// Guards the pack format readers: the shapes packs in circulation use — config.json with
// scan-code defines (v1, and v2 with release entries and file ranges), config.json with
// KeyboardEvent.code definitions, profile.yaml, scan-code WAV names — are read into the one
// model as written, and every malformed or dangerous one is refused with its reason instead of
// reaching the loader.
#include "core/soundpack/KeyboardEventCodes.h"
#include "core/soundpack/PackKeyMap.h"
#include "core/soundpack/PackLimits.h"
#include "core/soundpack/PackNames.h"
#include "core/soundpack/PackReaders.h"
#include "core/soundpack/ProfileKeyNames.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <string>

namespace kivo {
namespace {

using Takes = std::vector<PackTake>;

PackModel accepted(Result<PackModel> result, const std::string& text) {
    if (!result) {
        ADD_FAILURE() << "refused: " << result.error() << "\n" << text;
        return {};
    }
    return *result;
}
PackModel json(const std::string& text) {
    return accepted(readConfigJson(text), text);
}
PackModel yaml(const std::string& text) {
    return accepted(readProfileYaml(text), text);
}

const PackKeySounds* keyOf(const PackModel& model, KeyCode code) {
    for (const PackKeySounds& key : model.keys) {
        if (key.code == code) {
            return &key;
        }
    }
    return nullptr;
}

Takes files(std::initializer_list<const char*> names) {
    Takes takes;
    for (const char* name : names) {
        takes.push_back({name, std::nullopt});
    }
    return takes;
}

TEST(PackReaders, ReadAVersion1SinglePackInKeyCodeOrder) {
    const PackModel model = json(
        R"({"id":"x","name":"Cream","key_define_type":"single","includes_numpad":false,
            "sound":"sound.ogg","defines":{"57":[400,120.5],"9":[0,80],"30":[100,90],"2":null}})");
    EXPECT_EQ(model.info.format, PackFormat::keyDefines);
    EXPECT_EQ(formatLabel(model.info), "config.json v1, single");
    EXPECT_EQ(model.info.name, "Cream");
    ASSERT_EQ(model.keys.size(), 3U); // null: no sound for key 2
    EXPECT_EQ(model.keys[0].code, KEY_8);
    EXPECT_EQ(model.keys[1].code, KEY_A);
    EXPECT_EQ(model.keys[1].packName, "30");
    EXPECT_EQ(model.keys[2].press, (Takes{{"sound.ogg", PackSlice{400, 120.5}}}));
    EXPECT_TRUE(model.keys[2].release.empty());
    EXPECT_FALSE(hasReleaseSounds(model));
    EXPECT_EQ(referencedFiles(model), std::vector<std::string>{"sound.ogg"});
}

TEST(PackReaders, ReadMultiPacksWithTheirDefault) {
    const PackModel multi = json(
        R"({"key_define_type":"multi","sound":"d.wav","defines":{"30":"a.wav","31":"a.wav",
            "14":"keys/back.mp3","200":"x.wav","3612":"enter.wav"}})");
    EXPECT_EQ(multi.fallback.press, files({"d.wav"}));
    EXPECT_EQ(keyOf(multi, KEY_KPENTER)->press, files({"enter.wav"}));
    EXPECT_EQ(multi.keysUnmatched, std::vector<std::string>{"200"});
    EXPECT_EQ(referencedFiles(multi),
              (std::vector<std::string>{"d.wav", "keys/back.mp3", "a.wav", "enter.wav"}));
    // A multi pack may leave the default out.
    EXPECT_TRUE(
        json(R"({"key_define_type":"multi","defines":{"30":"a.wav"}})").fallback.press.empty());
}

TEST(PackReaders, ReadVersion2ReleaseSoundsAndFileRanges) {
    const PackModel multi = json(
        R"({"version":2,"name":"R","author":"Ann","license":"CC0-1.0","key_define_type":"multi",
            "sound":"p{1-3}.wav","soundup":"u{08-10}.wav",
            "defines":{"30":"a{1-2}.wav","30-up":"a-up.wav","57":"space.wav","57-up":null}})");
    EXPECT_EQ(formatLabel(multi.info), "config.json v2, multi");
    EXPECT_EQ(multi.info.author, "Ann");
    EXPECT_EQ(multi.info.license, "CC0-1.0");
    EXPECT_EQ(multi.fallback.press, files({"p1.wav", "p2.wav", "p3.wav"}));
    EXPECT_EQ(multi.fallback.release, files({"u08.wav", "u09.wav", "u10.wav"}));
    EXPECT_EQ(keyOf(multi, KEY_A)->press, files({"a1.wav", "a2.wav"}));
    EXPECT_EQ(keyOf(multi, KEY_A)->release, files({"a-up.wav"}));
    EXPECT_TRUE(keyOf(multi, KEY_SPACE)->release.empty());
    EXPECT_TRUE(hasReleaseSounds(multi));

    // single: the release slices are cut from "soundup", else from "sound".
    const PackModel single = json(
        R"({"version":2,"key_define_type":"single","sound":"down.ogg","soundup":"up.ogg",
            "defines":{"30":[100,80],"30-up":[40,60]}})");
    EXPECT_EQ(keyOf(single, KEY_A)->release, (Takes{{"up.ogg", PackSlice{40, 60}}}));
    const PackModel oneFile = json(
        R"({"version":2,"key_define_type":"single","sound":"s.ogg","defines":{"57-up":[9,5]}})");
    EXPECT_EQ(keyOf(oneFile, KEY_SPACE)->release, (Takes{{"s.ogg", PackSlice{9, 5}}}));
    EXPECT_TRUE(keyOf(oneFile, KEY_SPACE)->press.empty());
}

TEST(PackReaders, ReadDefinitionsByKeyboardEventCodeWithTimingTakes) {
    const PackModel model = json(
        R"({"name":"T","author":"Bo","license":{"type":"MIT"},"audio_file":"sprite.ogg",
            "recommended_volume":0.8,"options":{"random_pitch":true},
            "definitions":{"KeyA":{"timing":[[0,90],[100,180]]},"Space":[[200,320]],
                           "Enter":{"timing":[400,480]},"MouseLeft":{"timing":[[500,540]]},
                           "IntlRo":{"timing":[[600,650]]},"F24":[[700,720]],"KeyB":null}})");
    EXPECT_EQ(formatLabel(model.info), "config.json v2, definitions");
    EXPECT_EQ(model.info.license, "MIT");
    EXPECT_EQ(keyOf(model, KEY_A)->press,
              (Takes{{"sprite.ogg", PackSlice{0, 90}}, {"sprite.ogg", PackSlice{100, 80}}}));
    EXPECT_EQ(keyOf(model, KEY_SPACE)->press, (Takes{{"sprite.ogg", PackSlice{200, 120}}}));
    EXPECT_EQ(keyOf(model, KEY_ENTER)->press, (Takes{{"sprite.ogg", PackSlice{400, 80}}}));
    EXPECT_EQ(keyOf(model, BTN_LEFT)->packName, "MouseLeft");
    EXPECT_EQ(keyOf(model, KEY_RO)->press.size(), 1U);
    EXPECT_EQ(model.keysUnmatched, std::vector<std::string>{"F24"});
    EXPECT_EQ(model.options.randomPitch, 1.0);
    EXPECT_EQ(model.options.recommendedVolume, 0.8);
    // "options.recommended_volume" speaks for itself over the top-level one.
    EXPECT_EQ(json(R"({"audio_file":"s.ogg","recommended_volume":0.8,
                       "options":{"recommended_volume":0.5,"random_pitch":0.25},
                       "definitions":{"KeyA":[[0,5]]}})")
                  .options,
              (PackOptions{0.25, 0.5}));
}

TEST(PackReaders, ReadProfileYamlSourcesDefaultAndKeyGroups) {
    const PackModel model = yaml(R"(
profile:
  name: Groups
  author: Ann
sources:
  - id: key1
    source: sound1.wav
  - id: key2
    source:
      press: sound2.wav
      release: sound3.wav
keys:
  default: [ key1, key2 ]
  other:
    - sound: key2
      keys: [ backspace, Left_Shift, f24 ]
    - sound: [ key1 ]
      keys: [ shift, space ]
)");
    EXPECT_EQ(formatLabel(model.info), "profile.yaml");
    EXPECT_EQ(model.info.name, "Groups");
    EXPECT_EQ(model.info.author, "Ann");
    EXPECT_EQ(model.fallback.press, files({"sound1.wav", "sound2.wav"}));
    EXPECT_EQ(model.fallback.release, files({"sound3.wav"}));
    EXPECT_EQ(keyOf(model, KEY_BACKSPACE)->press, files({"sound2.wav"}));
    EXPECT_EQ(keyOf(model, KEY_BACKSPACE)->release, files({"sound3.wav"}));
    // The first group to name a key holds: "shift" gives the right Shift only.
    EXPECT_EQ(keyOf(model, KEY_LEFTSHIFT)->press, files({"sound2.wav"}));
    EXPECT_EQ(keyOf(model, KEY_RIGHTSHIFT)->press, files({"sound1.wav"}));
    EXPECT_EQ(keyOf(model, KEY_SPACE)->press, files({"sound1.wav"}));
    EXPECT_EQ(model.keysUnmatched, std::vector<std::string>{"f24"});

    // Without "keys" every key plays one of all the sources.
    const PackModel all = yaml("sources:\n  - {id: a, source: a.wav}\n"
                               "  - {id: b, source: {press: b.wav, release: b-up.wav}}\n");
    EXPECT_TRUE(all.keys.empty());
    EXPECT_EQ(all.fallback.press, files({"a.wav", "b.wav"}));
    EXPECT_EQ(all.fallback.release, files({"b-up.wav"}));
}

TEST(PackReaders, ReadScanCodeFileNamesAsPressAndRelease) {
    const auto model = readScanCodeFolder(
        {"1e-1.wav", "1e-0.wav", "39-1.WAV", "54-1.wav", "readme.txt", "1e-2.wav", "1e-1.wav.bak"});
    ASSERT_TRUE(model) << model.error();
    EXPECT_EQ(formatLabel(model->info), "scan-code WAV folder");
    ASSERT_EQ(model->keys.size(), 2U);
    EXPECT_EQ(model->keys[0].code, KEY_A);
    EXPECT_EQ(model->keys[0].press, files({"1e-1.wav"}));
    EXPECT_EQ(model->keys[0].release, files({"1e-0.wav"}));
    EXPECT_EQ(model->keys[1].code, KEY_SPACE);
    EXPECT_EQ(model->keysUnmatched, std::vector<std::string>{"54"}); // 84: no key has it
    EXPECT_FALSE(readScanCodeFolder({"readme.txt"}));
}

TEST(PackReaders, MapKeyNamesOntoKeysOfTheKeyMapOrMouseButtons) {
    EXPECT_EQ(evdevCodeOfKeyboardEventCode("KeyQ"), KEY_Q);
    EXPECT_EQ(evdevCodeOfKeyboardEventCode("Digit0"), KEY_0);
    EXPECT_EQ(evdevCodeOfKeyboardEventCode("NumpadEnter"), KEY_KPENTER);
    EXPECT_EQ(evdevCodeOfKeyboardEventCode("OSLeft"), KEY_LEFTMETA);
    EXPECT_EQ(evdevCodeOfKeyboardEventCode("MouseRight"), BTN_RIGHT);
    EXPECT_FALSE(evdevCodeOfKeyboardEventCode("keya").has_value());
    EXPECT_EQ(evdevCodesOfProfileKeyName("Page Up"), std::vector<KeyCode>{KEY_PAGEUP});
    EXPECT_EQ(evdevCodesOfProfileKeyName("ctrl"),
              (std::vector<KeyCode>{KEY_LEFTCTRL, KEY_RIGHTCTRL}));
    EXPECT_TRUE(evdevCodesOfProfileKeyName("volume up").empty());
    // Every name reaches the key map, or is a mouse button.
    for (const char* name : {"Escape", "Backquote", "IntlBackslash", "ContextMenu", "Pause",
                             "NumpadComma", "Lang2", "MouseMiddle"}) {
        const auto code = evdevCodeOfKeyboardEventCode(name);
        ASSERT_TRUE(code) << name;
        EXPECT_TRUE(*code < PackKeyMap::kKeyCount || *code == BTN_MIDDLE) << name;
    }
}

TEST(PackReaders, RefuseEveryMalformedShapeWithItsReason) {
    const std::string big(pack_limits::kMaxConfigBytes + 1, ' ');
    const struct {
        bool isYaml;
        std::string text;
        std::string reasonPart;
    } cases[] = {
        {false, R"({"key_define_type":"single")", "not valid JSON"},
        {false, R"([1,2])", "must be a JSON object"},
        {false, R"({"version":3,"key_define_type":"multi","defines":{"1":"a.wav"}})",
         "\"version\""},
        {false, R"({"defines":{"1":"a.wav"}})", "key_define_type"},
        {false, R"({"key_define_type":"single","defines":{"1":[0,1]}})", "\"sound\" is required"},
        {false, R"({"key_define_type":"multi","defines":[]})", "\"defines\" must be an object"},
        {false, R"({"key_define_type":"multi","defines":{"KeyA":"a.wav"}})", "not a key code"},
        {false, R"({"key_define_type":"multi","defines":{"99999":"a.wav"}})", "not a key code"},
        {false, R"({"key_define_type":"multi","defines":{"30-down":"a.wav"}})", "not a key code"},
        {false, R"({"key_define_type":"single","sound":"s.wav","defines":{"1":[0]}})", "[start_ms"},
        {false, R"({"key_define_type":"single","sound":"s.wav","defines":{"1":"a.wav"}})",
         "[start_ms"},
        {false, R"({"key_define_type":"single","sound":"s.wav","defines":{"1":[-5,10]}})",
         "start of 0"},
        {false, R"({"key_define_type":"single","sound":"s.wav","defines":{"1":[5,0]}})",
         "positive"},
        {false, R"({"key_define_type":"single","sound":"s.wav","defines":{"1":[0,6000]}})",
         "at most 5000"},
        // Past any integer type: the reason still names the value.
        {false, R"({"key_define_type":"single","sound":"s.wav","defines":{"1":[0,5.9e66]}})",
         "slice lasts 5.9e+66 ms (at most 5000 ms)"},
        {false, R"({"key_define_type":"single","sound":"s.wav","defines":{"1":[1e300,10]}})",
         "slice starts at 1e+300 ms, past the longest sound a pack may hold (600 s)"},
        {false, R"({"key_define_type":"multi","defines":{"1":"../secret.wav"}})",
         "leaves the pack"},
        {false, R"({"key_define_type":"multi","defines":{"1":"/etc/passwd"}})", "leaves the pack"},
        {false, R"({"key_define_type":"multi","defines":{"1":"a\\..\\..\\b.wav"}})",
         "leaves the pack"},
        {false, R"({"key_define_type":"multi","defines":{"1":"a//b.wav"}})", "leaves the pack"},
        {false, R"({"key_define_type":"single","sound":"./../s.wav","defines":{"1":[0,1]}})",
         "leaves the pack"},
        {false, R"({"key_define_type":"single","sound":"s.wav","soundup":"../u.wav",
                    "defines":{"1":[0,1]}})",
         "leaves the pack"},
        {false, R"({"key_define_type":"multi","defines":{"1":7}})", "must be a file name"},
        {false, R"({"key_define_type":"multi","defines":{"1":null}})", "defines no sound"},
        {false, R"({"name":5,"key_define_type":"multi","defines":{"1":"a.wav"}})", "\"name\""},
        {false, R"({"key_define_type":"multi","defines":{"1":"a{5-1}.wav"}})", "count up"},
        {false, R"({"key_define_type":"multi","defines":{"1":"a{1-33}.wav"}})", "at most 32"},
        {false, R"({"key_define_type":"multi","defines":{"1":"{1-2}/../../x.wav"}})",
         "leaves the pack"},
        {false, R"({"audio_file":"s.ogg","definitions":{"KeyA":[[10,5]]}})", "end after"},
        {false, R"({"audio_file":"s.ogg","definitions":{"KeyA":{"time":[[0,5]]}}})",
         "needs \"timing\""},
        {false, R"({"audio_file":"s.ogg","definitions":{"KeyA":[[0,6000]]}})", "at most 5000"},
        {false, R"({"definitions":{"KeyA":[[0,5]]}})", "\"audio_file\" is required"},
        {false, R"({"audio_file":"s.ogg","options":{"random_pitch":2},"definitions":{}})",
         "from 0 to 1"},
        {false, R"({"audio_file":"s.ogg","definitions":{"F24":[[0,5]]}})", "defines no sound"},
        {false, big, "too large"},
        {true, "sources: [", "not valid YAML"},
        {true, "- a\n- b\n", "must be a YAML mapping"},
        {true, "sources:\n  - {id: a, source: ../a.wav}\n", "leaves the pack"},
        {true, "sources:\n  - {id: a, source: a.wav}\n  - {id: a, source: b.wav}\n", "given twice"},
        {true, "sources:\n  - {id: a, source: a.wav}\nkeys:\n  default: b\n", "no source"},
        {true, "sources:\n  - {id: a, source: [a.wav]}\n", "file name or {press"},
        {true, "sources: {a: b}\n", "must be a list"},
        {true, "sources:\n  - {id: a, source: a.wav}\nkeys: {default: a, other: [{sound: a}]}\n",
         "list of key names"},
        {true, std::string(5000, '[') + std::string(5000, ']'), "not valid YAML"},
        {true, big, "too large"},
    };
    for (const auto& c : cases) {
        const auto result = c.isYaml ? readProfileYaml(c.text) : readConfigJson(c.text);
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
