// Guards the complete check of a pack folder and the decoding of its sounds: a good pack
// yields the right slice (start, length, level) per key; every format's pack plays each key's
// own sound on press and release and its default elsewhere; a broken part is left out with a
// warning while the rest plays, and refuses the pack under a strict check; each way a folder can
// be hostile is refused naming the file and the reason.
#include "FormatFixtures.h"
#include "PackFixtures.h"
#include "core/soundpack/PackFolder.h"
#include "core/soundpack/PackLimits.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <filesystem>

namespace kivo {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

const AudioBuffer* bufferNamed(const PackSounds& sounds, std::string_view name) {
    if (name.empty()) {
        return nullptr;
    }
    for (const auto& [n, buffer] : sounds.buffers) {
        if (n == name) {
            return buffer.get();
        }
    }
    return nullptr;
}

// The buffer the key plays (48 kHz mono), checked for its length (frames) and its level over
// the middle.
void expectKeySound(const PackSounds& sounds, KeyCode key, std::size_t frames, float level) {
    const std::string_view name = sounds.keys.nameFor(key);
    const AudioBuffer* buffer = bufferNamed(sounds, name);
    ASSERT_NE(buffer, nullptr) << "key " << key << " plays " << name;
    EXPECT_NEAR(static_cast<double>(buffer->frameLength()), static_cast<double>(frames), 2)
        << "key " << key;
    EXPECT_NEAR(buffer->sample(buffer->frameLength() / 2), level, 1e-3F) << "key " << key;
}

TEST(PackFolder, SinglePackCutsOneSlicePerKey) {
    TempDir dir;
    test::writeSinglePack(dir.path());
    const auto checked = checkPackFolder(dir.path());
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_EQ(checked->keysMapped, 3U);

    auto loaded = loadPackSounds(dir.path(), "pack/t/");
    ASSERT_TRUE(loaded) << loaded.error();
    const PackSounds& sounds = *loaded;
    EXPECT_EQ(sounds.buffers.size(), 3U);
    expectKeySound(sounds, KEY_A, 4800, 0.2F); // 100 ms at 0.2
    expectKeySound(sounds, KEY_SPACE, 4800, 0.4F);
    expectKeySound(sounds, KEY_ENTER, 2400, 0.6F); // 50 ms
    // Keys the pack leaves out, and the special keys (no particular key), play the A key's sound.
    EXPECT_EQ(sounds.keys.nameFor(KEY_BACKSPACE), sounds.keys.nameFor(KEY_A));
    EXPECT_EQ(sounds.keys.nameFor(KEY_RESERVED), sounds.keys.nameFor(KEY_A));
    EXPECT_EQ(sounds.keys.nameFor(KEY_MAX), sounds.keys.nameFor(KEY_A));
}

TEST(PackFolder, MultiPackPlaysAFilePerKeyAndItsDefaultElsewhere) {
    TempDir dir;
    test::writeMultiPack(dir.path());
    const auto checked = checkPackFolder(dir.path());
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_EQ(checked->keysUnmatched, std::vector<std::string>{"200"});

    auto loaded = loadPackSounds(dir.path(), "pack/m/");
    ASSERT_TRUE(loaded) << loaded.error();
    const PackSounds& sounds = *loaded;
    EXPECT_EQ(sounds.buffers.size(), 3U); // a.wav is decoded once for both of its keys
    expectKeySound(sounds, KEY_A, 1440, 0.3F);
    expectKeySound(sounds, KEY_BACKSPACE, 2880, 0.5F);
    expectKeySound(sounds, KEY_SPACE, 960, 0.7F); // null in the pack: the default
    expectKeySound(sounds, KEY_RESERVED, 960, 0.7F);
}

TEST(PackFolder, Version2PackReadsLikeVersion1) {
    TempDir dir;
    test::writeSinglePack(dir.path(), 2);
    auto loaded = loadPackSounds(dir.path(), "pack/v2/");
    ASSERT_TRUE(loaded) << loaded.error();
    expectKeySound(*loaded, KEY_SPACE, 4800, 0.4F);
}

TEST(PackFolder, OverlappingSlicesAreViewsOfTheOneSoundDecodedOnce) {
    // The shape of a hostile 78 KB pack: a 7 s sound (8 kHz, 8-bit) and 1024 overlapping 5 s
    // slices, within every per-file and per-slice limit. Cut and resampled slice by slice it
    // cost ~1 GB and minutes of a core (each slice its own 5 s at 48 kHz); as views of the one
    // converted sound it holds the 7 s once.
    TempDir dir;
    const int frames = 7 * 8000;
    std::vector<float> sound(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        sound[static_cast<std::size_t>(i)] = i % 80 < 40 ? 0.25F : -0.25F;
    }
    test::writeSoundFile(dir.path() / "sound.wav", {8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
                         sound);
    std::string defines;
    for (int key = 1; key <= 1024; ++key) {
        defines += (key == 1 ? "" : ",") + std::string("\"") + std::to_string(key) + "\":[" +
                   std::to_string((key - 1) * 2000 / 1024) + ",5000]";
    }
    test::writeBytes(dir.path() / "config.json",
                     R"({"key_define_type":"single","sound":"sound.wav","defines":{)" + defines +
                         "}}");
    const auto checked = checkPackFolder(dir.path());
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_NEAR(checked->decodedSeconds, 7.0, 1e-6);

    auto loaded = loadPackSounds(dir.path(), "pack/h/1/");
    ASSERT_TRUE(loaded) << loaded.error();
    const PackSounds& sounds = *loaded;
    ASSERT_GT(sounds.buffers.size(), 80U);        // a slice per key this keyboard has
    EXPECT_EQ(sounds.decodedFrames, 7U * 48000U); // the sound once, at 48 kHz
    const AudioBuffer& first = *sounds.buffers.front().second;
    for (const auto& [name, buffer] : sounds.buffers) {
        EXPECT_TRUE(buffer->sharesStorageWith(first)) << name;
        EXPECT_EQ(buffer->frameLength(), 5U * 48000U) << name;
        EXPECT_EQ(buffer->storageBytes(), first.storageBytes()) << name;
    }
}

TEST(PackFolder, TheDecodedLengthOfAllFilesIsCheckedFromHeadersBeforeDecoding) {
    // Two FLAC files of 400 s of silence (about a KiB each): 800 s decoded, past the limit. The
    // first one's frames are damaged, which only decoding would find: the refusal names the
    // limit, so no file was decoded before the lengths were summed.
    TempDir dir;
    const std::vector<float> silence(400 * 1000, 0.0F);
    const test::WavSpec flac{1000, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16};
    test::writeSoundFile(dir.path() / "a.flac", flac, silence);
    test::writeSoundFile(dir.path() / "b.flac", flac, silence);
    test::writeBytes(dir.path() / "config.json",
                     R"({"key_define_type":"multi","defines":{"30":"a.flac","48":"b.flac"}})");
    std::string damaged = test::readBytes(dir.path() / "a.flac");
    ASSERT_GT(damaged.size(), 1000U);
    std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(damaged.size() / 2), damaged.end(),
              '\x5a');
    test::writeBytes(dir.path() / "a.flac", damaged);

    const auto result = checkPackFolder(dir.path());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "b.flac: the pack's sounds last longer than 600 s together with "
                              "this file (800 s)");
    EXPECT_FALSE(loadPackSounds(dir.path(), "pack/x/1/"));

    // Within the limit, the damage is found by decoding.
    test::writeBytes(dir.path() / "config.json",
                     R"({"key_define_type":"multi","defines":{"30":"a.flac"}})");
    const auto alone = checkPackFolder(dir.path());
    ASSERT_FALSE(alone);
    EXPECT_EQ(alone.error().rfind("a.flac: ", 0), 0U) << alone.error();
    EXPECT_EQ(alone.error().find("600 s"), std::string::npos) << alone.error();
}

TEST(PackFolder, RefusesBrokenAndHostileFoldersNamingTheFile) {
    // hostile: refused by the lenient check too; else a broken part, refused when strict.
    const struct {
        const char* what;
        void (*spoil)(const fs::path&);
        const char* file; // "": the folder itself, named by its own name
        const char* reasonPart;
        bool hostile = true;
    } cases[] = {
        {"missing config", [](const fs::path& p) { fs::remove(p / "config.json"); }, "",
         "holds no config.json, profile.yaml or scan-code WAV files"},
        {"malformed JSON",
         [](const fs::path& p) { test::writeBytes(p / "config.json", "{\"id\":"); }, "config.json",
         "not valid JSON"},
        {"missing file", [](const fs::path& p) { fs::remove(p / "sub/back.wav"); }, "sub/back.wav",
         "missing", false},
        {"not audio",
         [](const fs::path& p) { test::writeBytes(p / "a.wav", "hello, not a sound"); }, "a.wav",
         "not a readable sound file", false},
        {"symlinked file",
         [](const fs::path& p) {
             fs::remove(p / "a.wav");
             fs::create_symlink("/etc/hostname", p / "a.wav");
         },
         "a.wav", "symbolic link"},
        {"symlinked folder",
         [](const fs::path& p) {
             fs::rename(p / "sub", p / "real");
             fs::create_directory_symlink(p / "real", p / "sub");
         },
         "sub/back.wav", "symbolic link"},
        {"oversized file",
         [](const fs::path& p) {
             fs::resize_file(p / "default.wav", pack_limits::kMaxFileBytes + 1); // sparse
         },
         "default.wav", "too large"},
        {"traversal",
         [](const fs::path& p) {
             test::writeBytes(p / "config.json",
                              R"({"key_define_type":"multi","defines":{"30":"../a.wav"}})");
         },
         "config.json", "leaves the pack"},
        {"directory as file",
         [](const fs::path& p) {
             fs::remove(p / "a.wav");
             fs::create_directory(p / "a.wav");
         },
         "a.wav", "not a regular file", false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        test::writeMultiPack(dir.path());
        c.spoil(dir.path());
        const std::string file = *c.file != '\0' ? c.file : dir.path().filename().string();
        const auto lenient = checkPackFolder(dir.path());
        EXPECT_EQ(lenient.has_value(), !c.hostile) << c.what;
        if (lenient) {
            ASSERT_EQ(lenient->warnings.size(), 1U) << c.what;
            EXPECT_EQ(lenient->warnings[0].rfind(file + ": ", 0), 0U) << lenient->warnings[0];
        }
        const auto result = checkPackFolder(dir.path(), PackCheck::strict);
        ASSERT_FALSE(result) << c.what;
        // "file: reason"
        EXPECT_EQ(result.error().rfind(file + ": ", 0), 0U) << c.what << ": " << result.error();
        EXPECT_NE(result.error().find(c.reasonPart), std::string::npos)
            << c.what << ": " << result.error();
    }
}

TEST(PackFolder, LeavesOutASlicePastTheEndOfItsSoundAndRefusesAPackLeftSilent) {
    TempDir dir;
    test::writeSinglePack(dir.path());
    test::writeBytes(dir.path() / "config.json",
                     R"({"key_define_type":"single","sound":"sound.wav",)"
                     R"("defines":{"30":[100,100],"57":[950,100]}})");
    const std::string problem =
        "sound.wav: slice of key 57 ends at 1050 ms, past the end of the sound (1000 ms)";
    const auto strict = checkPackFolder(dir.path(), PackCheck::strict);
    ASSERT_FALSE(strict);
    EXPECT_EQ(strict.error(), problem);
    auto loaded = loadPackSounds(dir.path(), "pack/s/");
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->warnings, std::vector<std::string>{problem + " (key 57)"});
    expectKeySound(*loaded, KEY_SPACE, 4800, 0.2F); // the default: the A key's slice
    // With nothing left to play, the pack is refused as a strict check refuses it.
    test::writeBytes(dir.path() / "config.json",
                     R"({"key_define_type":"single","sound":"sound.wav",)"
                     R"("defines":{"57":[950,100]}})");
    const auto silent = checkPackFolder(dir.path());
    ASSERT_FALSE(silent);
    EXPECT_EQ(silent.error(), problem);
    // Ending exactly at the end is inside.
    test::writeBytes(dir.path() / "config.json",
                     R"({"key_define_type":"single","sound":"sound.wav",)"
                     R"("defines":{"57":[900,100]}})");
    EXPECT_TRUE(checkPackFolder(dir.path()));
}

// One pack of each format × what plays: a key's press and release, a key without a sound of its
// own (the default), a broken key (the default, and one warning).
TEST(PackFolder, EveryFormatPlaysEachKeysOwnSoundsAndItsDefaultForTheRest) {
    for (const test::FormatFixture& fixture : test::kFormatFixtures) {
        SCOPED_TRACE(fixture.name);
        TempDir dir;
        test::writeFormatPack(dir.path(), fixture.format, "tones");
        auto loaded = loadPackSounds(dir.path(), "pack/t/");
        ASSERT_TRUE(loaded) << loaded.error();
        const PackSounds& sounds = *loaded;
        Random random(3);
        const auto pitch = [&](std::string_view name) {
            const AudioBuffer* buffer = bufferNamed(sounds, name);
            return buffer == nullptr ? 0.0 : test::pitchOf(buffer->toFloats());
        };
        const double fallback = fixture.hasDefault ? test::kPressDefault : test::kPressA;
        const double fallbackRelease =
            fixture.hasDefault && fixture.hasRelease ? test::kReleaseDefault : 0.0;
        const struct {
            const char* what;
            std::string_view name;
            double hz;
        } plays[] = {
            {"A press", sounds.keys.pressFor(KEY_A, random), test::kPressA},
            {"A release", sounds.keys.releaseFor(KEY_A, random),
             fixture.hasRelease ? test::kReleaseA : 0.0},
            {"Space press", sounds.keys.pressFor(KEY_SPACE, random), test::kPressSpace},
            {"Space release", sounds.keys.releaseFor(KEY_SPACE, random),
             fixture.hasRelease ? test::kReleaseSpace : 0.0},
            {"default press", sounds.keys.pressFor(KEY_BACKSPACE, random), fallback},
            {"default release", sounds.keys.releaseFor(KEY_BACKSPACE, random), fallbackRelease},
            {"special key", sounds.keys.pressFor(KEY_RESERVED, random), fallback},
            {"broken key", sounds.keys.pressFor(KEY_ENTER, random), fallback},
        };
        for (const auto& play : plays) {
            EXPECT_NEAR(pitch(play.name), play.hz, 15.0) << play.what << " plays " << play.name;
        }
        EXPECT_EQ(sounds.keys.hasReleaseSounds(), fixture.hasRelease);
        ASSERT_EQ(sounds.warnings.size(), 1U);
        EXPECT_EQ(sounds.warnings[0].rfind(fixture.warning, 0), 0U) << sounds.warnings[0];
        const auto strict = checkPackFolder(dir.path(), PackCheck::strict);
        ASSERT_FALSE(strict);
        EXPECT_EQ(sounds.warnings[0].rfind(strict.error(), 0), 0U) << strict.error();
    }
}

TEST(PackFolder, AMissingTakeLeavesTheKeysOtherTakes) {
    TempDir dir;
    test::writeFormatPack(dir.path(), test::FixtureFormat::defines, "tones");
    fs::remove(dir.path() / "space2.wav");
    auto loaded = loadPackSounds(dir.path(), "pack/t/");
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->keys.press[KEY_SPACE].size(), 1U);
    EXPECT_EQ(loaded->warnings, (std::vector<std::string>{"enter.wav: missing (key 28)",
                                                          "space2.wav: missing (key 57)"}));
}

} // namespace
} // namespace kivo
