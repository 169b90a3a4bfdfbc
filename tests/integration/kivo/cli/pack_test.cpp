// Keyboard sound packs end to end through the real kivo executable: `kivo pack import` of
// generated packs, then `kivo replay --render` with `typingPack` selected — each key sounds its
// slice at its time, for its length, at the typing level; every refused import leaves the
// packs folder exactly as it was; a pack removed while selected falls back to the built-in
// profile with one log line.
#include "RenderHarness.h"
#include "core/soundpack/PackImportRecord.h"
#include "support/kivo_test/CaseNames.h"
#include "unit/core/soundpack/FormatFixtures.h"
#include "unit/core/soundpack/PackFixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <map>

namespace kivo::test {
namespace {

namespace fs = std::filesystem;
using Kind = TraceEvent::Kind;

constexpr double kTypingVolume = 0.5;
// The key gain (0.85 … 1) times the player's variation (0.9 … 1).
constexpr double kLowestGain = 0.85 * 0.9;

// Every path below `root` with its size, to tell whether anything changed.
std::map<std::string, std::uintmax_t> treeOf(const fs::path& root) {
    std::map<std::string, std::uintmax_t> tree;
    std::error_code error;
    if (!fs::exists(root, error)) {
        return tree;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        tree[fs::relative(entry.path(), root).string()] =
            entry.is_regular_file() ? entry.file_size() : 0;
    }
    return tree;
}

// A .zip with the given entries (name → bytes), written with libarchive.
void writeZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& files) {
    archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    ASSERT_EQ(archive_write_open_filename(zip, path.c_str()), ARCHIVE_OK);
    for (const auto& [name, bytes] : files) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
        archive_write_header(zip, entry);
        archive_write_data(zip, bytes.data(), bytes.size());
        archive_entry_free(entry);
    }
    archive_write_close(zip);
    archive_write_free(zip);
}

// Adds `delta` to the uncompressed size that the .zip at `path` states for `name`: in the
// central directory, in the entry's local header and in its data descriptor, if it has one.
void misstateZipSize(const fs::path& path, const std::string& name, std::uint32_t delta) {
    std::string bytes = readBytes(path);
    const auto le = [&](std::size_t at, int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at + i)))
                     << (8 * i);
        }
        return value;
    };
    const auto add = [&](std::size_t at) {
        const std::uint32_t size = le(at, 4) + delta;
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>(size >> (8 * i));
        }
    };
    const auto entries = [&](const char* signature, std::size_t nameAt, std::size_t lengthAt,
                             const auto& patch) {
        for (auto at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 4)) {
            if (bytes.compare(at + nameAt, le(at + lengthAt, 2), name) == 0) {
                patch(at);
            }
        }
    };
    entries("PK\x01\x02", 46, 28, [&](std::size_t at) { add(at + 24); });
    entries("PK\x03\x04", 30, 26, [&](std::size_t at) {
        add(at + 22);
        if ((le(at + 6, 2) & 8U) != 0) {
            add(bytes.find("PK\x07\x08", at) + 12);
        }
    });
    writeBytes(path, bytes);
}

class PackEndToEnd : public ::testing::Test {
protected:
    ProcessResult kivo(const std::vector<std::string>& args) {
        return runKivo(args, dir.path(), {{"XDG_DATA_HOME", (dir.path() / "data").string()}});
    }
    fs::path packs() const { return dir.path() / "data" / "kivo" / "packs"; }
    // The linear gain the import of pack `id` measured, which its every sound plays at.
    double importGain(const std::string& id) const {
        const auto record = readPackImportRecord(packs() / id);
        EXPECT_TRUE(record.has_value()) << id << " has no import record";
        return record ? std::pow(10.0, record->level.gainDb / 20.0) : 1.0;
    }

    Rendered render(const std::vector<TraceEvent>& events, const std::string& settings) {
        writeFile(dir.path() / "t.jsonl", traceText(events));
        writeFile(dir.path() / "t.conf", settings);
        Rendered r;
        r.process = kivo({"replay", "t.jsonl", "--render", "t.wav", "--settings", "t.conf"});
        EXPECT_EQ(r.process.status, 0) << r.process.err;
        r.samples = readWav(dir.path() / "t.wav", &r.sampleRate, &r.channels);
        return r;
    }

    // The mix holds one constant level from `start` for `frames` frames and silence after it
    // up to `quietUntil`; that level is the slice's times the typing volume and gains.
    void expectSlice(const Rendered& r, double t, std::size_t frames, double level,
                     std::size_t quietUntil) {
        SCOPED_TRACE("sound at " + std::to_string(t) + " s");
        const std::size_t start = startFrame(t);
        ASSERT_LE(start + frames, r.samples.size());
        const float first = r.samples[start];
        EXPECT_GE(first, level * kTypingVolume * kLowestGain - 1e-4);
        EXPECT_LE(first, level * kTypingVolume + 1e-4);
        for (std::size_t i = start; i < start + frames; ++i) {
            ASSERT_NEAR(r.samples[i], first, 1e-6) << "frame " << i - start;
        }
        EXPECT_TRUE(silentBetween(r.samples, start + frames, quietUntil));
        EXPECT_TRUE(start == 0 || r.samples[start - 1] == 0.0F);
    }

    TempDir dir;
};

TEST_F(PackEndToEnd, EachKeyPlaysItsSliceForItsLengthAtTheTypingLevel) {
    writeSinglePack(dir.path() / "single");
    writeMultiPack(dir.path() / "multi");
    writeSinglePack(dir.path() / "two", 2);
    writeBytes(dir.path() / "two" / "config.json",
               R"({"version":2,"id":"tiny-two","key_define_type":"single","sound":"sound.wav",)"
               R"("defines":{"57":[700,20]}})");
    for (const char* source : {"single", "multi", "two"}) {
        const auto imported = kivo({"pack", "import", source});
        EXPECT_EQ(imported.status, 0) << imported.err;
    }
    const auto listed = kivo({"pack", "list"});
    // id, name, format, author, licence
    EXPECT_EQ(listed.out, "tiny-multi\tTiny multi\tconfig.json v1, multi\t\t\n"
                          "tiny-single\tTiny single\tconfig.json v1, single\t\t\n"
                          "tiny-two\ttiny-two\tconfig.json v2, single\t\t\n");

    const std::vector<TraceEvent> events{
        interaction(0.0, Kind::keyDown, InteractionEvent::keyDown(KEY_A, false)),
        interaction(0.3, Kind::keyDown, InteractionEvent::keyDown(KEY_SPACE, false)),
        interaction(0.6, Kind::keyDown, InteractionEvent::keyDown(KEY_ENTER, false)),
        interaction(0.9, Kind::keyDown, InteractionEvent::keyDown(KEY_BACKSPACE, false)),
        at(1.2, Kind::specialKeyDown),
    };
    const std::string volume = "typingVolume=" + std::to_string(kTypingVolume) + "\n";
    {
        SCOPED_TRACE("v1 single");
        const auto r = render(events, "[General]\ntypingPack=tiny-single\n" + volume);
        EXPECT_NE(r.process.err.find("[Purlo] Sound pack \"tiny-single\" ready: 3 sounds."),
                  std::string::npos);
        const double g = importGain("tiny-single");
        expectSlice(r, 0.0, 4800, 0.2 * g, startFrame(0.3));
        expectSlice(r, 0.3, 4800, 0.4 * g, startFrame(0.6));
        expectSlice(r, 0.6, 2400, 0.6 * g, startFrame(0.9));
        expectSlice(r, 0.9, 4800, 0.2 * g, startFrame(1.2)); // no sound of its own: the A key's
        expectSlice(r, 1.2, 4800, 0.2 * g, r.samples.size());
    }
    {
        SCOPED_TRACE("multi");
        const auto r = render(events, "[General]\ntypingPack=tiny-multi\n" + volume);
        const double g = importGain("tiny-multi");
        expectSlice(r, 0.0, 1440, 0.3 * g, startFrame(0.3));
        expectSlice(r, 0.3, 960, 0.7 * g, startFrame(0.6)); // null in the pack: its default sound
        expectSlice(r, 0.9, 2880, 0.5 * g, startFrame(1.2));
    }
    {
        SCOPED_TRACE("v2");
        const auto r = render(events, "[General]\ntypingPack=tiny-two\n" + volume);
        const double g = importGain("tiny-two");
        expectSlice(r, 0.3, 960, 0.6 * g, startFrame(0.6));
        expectSlice(r, 0.0, 960, 0.6 * g, startFrame(0.3)); // its only sound is its default
    }
}

// Each format's pack, imported with its one broken key: the import and the check name the
// format and warn once (exit 0), a strict check refuses it, the list shows format and author,
// and a render plays each key's own tone, the default for a key without one and for the
// broken key; each release its own release tone, the default's for a key without one, and
// nothing where the pack has neither.
TEST_F(PackEndToEnd, EveryFormatImportsWithItsWarningAndEachKeyPlaysItsOwnTone) {
    const std::string count =
        "kivo pack: 1 problem; what it left without a sound plays the pack's default instead\n";
    const char* labels[] = {"config.json v2, multi", "config.json v2, definitions", "profile.yaml",
                            "scan-code WAV folder"};
    int n = 0;
    for (const FormatFixture& fixture : kFormatFixtures) {
        SCOPED_TRACE(fixture.name);
        const std::string source = "tones-" + std::to_string(n);
        writeFormatPack(dir.path() / source, fixture.format, source);
        const std::string label = labels[n++];

        const auto checked = kivo({"pack", "check", source});
        EXPECT_EQ(checked.status, 0) << checked.err;
        EXPECT_EQ(checked.err.rfind(std::string("kivo pack: warning: ") + fixture.warning, 0), 0U)
            << checked.err;
        EXPECT_NE(checked.err.find(count), std::string::npos) << checked.err;
        EXPECT_NE(checked.out.find("is a usable " + label + " pack, 2 keys"), std::string::npos)
            << checked.out;
        const auto strict = kivo({"pack", "check", "--strict", source});
        EXPECT_EQ(strict.status, 2);
        EXPECT_EQ(strict.err.rfind("kivo pack: refused: ", 0), 0U) << strict.err;

        const auto imported = kivo({"pack", "import", source});
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(imported.err, checked.err);
        const std::size_t as = imported.out.find(" as ");
        ASSERT_NE(as, std::string::npos) << imported.out;
        const std::string id = imported.out.substr(as + 4, imported.out.find(" (", as) - as - 4);
        EXPECT_NE(imported.out.find("(" + label + " pack"), std::string::npos) << imported.out;
        const auto listed = kivo({"pack", "list"});
        EXPECT_NE(listed.out.find(id + "\t"), std::string::npos) << listed.out;
        EXPECT_NE(listed.out.find("\t" + label + "\t"), std::string::npos) << listed.out;

        const auto r = render(
            {
                interaction(0.0, Kind::keyDown, InteractionEvent::keyDown(KEY_A, false)),
                interaction(0.15, Kind::keyUp, InteractionEvent::keyUp(KEY_A)),
                interaction(0.3, Kind::keyDown, InteractionEvent::keyDown(KEY_SPACE, false)),
                interaction(0.45, Kind::keyUp, InteractionEvent::keyUp(KEY_SPACE)),
                interaction(0.6, Kind::keyDown, InteractionEvent::keyDown(KEY_BACKSPACE, false)),
                interaction(0.75, Kind::keyUp, InteractionEvent::keyUp(KEY_BACKSPACE)),
                interaction(0.9, Kind::keyDown, InteractionEvent::keyDown(KEY_ENTER, false)),
            },
            "[General]\ntypingPack=" + id + "\n");
        const double fallback = fixture.hasDefault ? kPressDefault : kPressA;
        // Silence (0 Hz) where the pack has no release sound for the key.
        const double releaseA = fixture.hasRelease ? kReleaseA : 0.0;
        const double releaseSpace = fixture.hasRelease ? kReleaseSpace : 0.0;
        const double releaseOther =
            fixture.hasRelease && fixture.hasDefault ? kReleaseDefault : 0.0;
        const struct {
            double t;
            double hz;
        } tones[] = {{0.0, kPressA},       {0.15, releaseA}, {0.3, kPressSpace},
                     {0.45, releaseSpace}, {0.6, fallback},  {0.75, releaseOther},
                     {0.9, fallback}};
        for (const auto& tone : tones) {
            const std::size_t start = startFrame(tone.t);
            ASSERT_LE(start + 4800, r.samples.size());
            const std::vector<float> window(r.samples.begin() + static_cast<std::ptrdiff_t>(start),
                                            r.samples.begin() +
                                                static_cast<std::ptrdiff_t>(start + 4800));
            EXPECT_NEAR(pitchOf(window), tone.hz, 15.0) << "at " << tone.t << " s";
        }
        EXPECT_NE(r.process.err.find("[Purlo] Sound pack \"" + id + "\" skips "), std::string::npos)
            << r.process.err;
    }
}

TEST_F(PackEndToEnd, EveryRefusedImportLeavesThePacksFolderAsItWas) {
    writeSinglePack(dir.path() / "good");
    ASSERT_EQ(kivo({"pack", "import", "good"}).status, 0);
    const auto before = treeOf(dir.path() / "data");
    const std::string wav = [&] {
        writeSoundFile(dir.path() / "x.wav", {}, constantFrames(480, 0.1F));
        return readBytes(dir.path() / "x.wav");
    }();
    const std::string multiConfig = R"({"key_define_type":"multi","defines":{"30":"a.wav"}})";

    const struct {
        const char* what;
        std::function<fs::path(const fs::path&)> make; // builds the source in the folder given
        std::string line;
    } cases[] = {
        {"traversal",
         [&](const fs::path& p) {
             writeBytes(p / "pack" / "config.json",
                        R"({"key_define_type":"multi","defines":{"30":"../x.wav"}})");
             return p / "pack";
         },
         "config.json: defines.30: file name \"../x.wav\" leaves the pack's folder or is not a "
         "plain relative name"},
        {"zip slip",
         [&](const fs::path& p) {
             fs::create_directories(p);
             writeZip(p / "slip.zip", {{"config.json", multiConfig}, {"../../evil.wav", wav}});
             return p / "slip.zip";
         },
         "../../evil.wav: archive entry leaves the pack's folder or is not a plain relative name"},
        {"slice past the end",
         [&](const fs::path& p) {
             writeSinglePack(p / "pack");
             writeBytes(p / "pack" / "config.json",
                        R"({"key_define_type":"single","sound":"sound.wav",)"
                        R"("defines":{"30":[990,20]}})");
             return p / "pack";
         },
         "sound.wav: slice of key 30 ends at 1010 ms, past the end of the sound (1000 ms)"},
        {"missing file",
         [&](const fs::path& p) {
             writeBytes(p / "pack" / "config.json", multiConfig);
             return p / "pack";
         },
         "a.wav: missing"},
        {"non-audio file",
         [&](const fs::path& p) {
             writeBytes(p / "pack" / "config.json", multiConfig);
             writeBytes(p / "pack" / "a.wav", "<html>not a sound</html>");
             return p / "pack";
         },
         "a.wav: not a readable sound file (Format not recognised.)"},
        {"no pack description",
         [&](const fs::path& p) {
             writeBytes(p / "notes" / "readme.txt", "not a pack");
             return p / "notes";
         },
         "notes: holds no config.json, profile.yaml or scan-code WAV files"},
        {"no pack description, named with a trailing slash",
         [&](const fs::path& p) {
             fs::create_directories(p / "empty");
             return p / "empty/";
         },
         "empty: holds no config.json, profile.yaml or scan-code WAV files"},
        {"malformed JSON",
         [&](const fs::path& p) {
             writeBytes(p / "pack" / "config.json", R"({"key_define_type": "multi", )");
             return p / "pack";
         },
         "config.json: not valid JSON"},
        {"oversized file",
         [&](const fs::path& p) {
             writeBytes(p / "pack" / "config.json", multiConfig);
             writeBytes(p / "pack" / "a.wav", wav);
             fs::resize_file(p / "pack" / "a.wav", (32u << 20) + 1); // sparse
             return p / "pack";
         },
         "a.wav: too large (more than 32 MiB per file)"},
        {"zip entry shorter than its stated size",
         [&](const fs::path& p) {
             fs::create_directories(p);
             writeZip(p / "short.zip", {{"config.json", multiConfig}, {"a.wav", wav}});
             misstateZipSize(p / "short.zip", "a.wav", 4);
             return p / "short.zip";
         },
         // libarchive's own message ends in a newline: the refusal stays one line.
         "a.wav: damaged in the archive (ZIP uncompressed data is wrong size (read " +
             std::to_string(wav.size()) + ", expected " + std::to_string(wav.size() + 4) + "))"},
        {"zip entry named with a newline",
         [&](const fs::path& p) {
             fs::create_directories(p);
             writeZip(p / "name.zip", {{"conf\ng.json", multiConfig}, {"a.wav", wav}});
             return p / "name.zip";
         },
         "conf\\ng.json: archive entry leaves the pack's folder or is not a plain relative name"},
        {"oversized zip entry",
         [&](const fs::path& p) {
             fs::create_directories(p);
             writeZip(p / "big.zip", {{"config.json", multiConfig},
                                      {"a.wav", std::string((32u << 20) + 1, '\0')}});
             return p / "big.zip";
         },
         "a.wav: too large (more than 32 MiB per file)"},
        {"symbolic link",
         [&](const fs::path& p) {
             writeBytes(p / "pack" / "config.json", multiConfig);
             fs::create_symlink(dir.path() / "x.wav", p / "pack" / "a.wav");
             return p / "pack";
         },
         "a.wav: is a symbolic link (refused: it could point outside the pack)"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path source = c.make(dir.path() / ("case" + std::to_string(n++)));
        for (const char* action : {"check", "import"}) {
            const auto result = kivo({"pack", action, source.string()});
            EXPECT_EQ(result.status, 2) << action;
            EXPECT_EQ(result.err, "kivo pack: refused: " + c.line + "\n") << action;
            EXPECT_EQ(treeOf(dir.path() / "data"), before) << action;
        }
    }
    EXPECT_FALSE(fs::exists(dir.path() / "evil.wav"));
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "evil.wav"));
}

// A quiet pack whose one file clips: told once, at import and at a check, and played no
// louder than recorded; the same pack without the clipped file is brought up.
TEST_F(PackEndToEnd, APackThatClipsIsToldOnceAndNotPlayedLouder) {
    const std::string note = "kivo pack: note: 1 sound file clips (cut flat at full scale); the "
                             "pack is never played louder than recorded\n";
    std::vector<float> quiet = sineFrames(4800, kPackRate, 1000.0, {0.01});
    std::vector<float> clipped = quiet;
    std::fill(clipped.begin() + 100, clipped.begin() + 104, 1.0F);
    for (const bool clips : {true, false}) {
        SCOPED_TRACE(clips ? "clips" : "clean");
        const fs::path folder = dir.path() / (clips ? "clips" : "clean");
        writeSoundFile(folder / "a.wav", {}, clips ? clipped : quiet);
        writeSoundFile(folder / "b.wav", {}, quiet);
        writeBytes(folder / "config.json",
                   std::string(R"({"id":")") + (clips ? "clips" : "clean") +
                       R"(","key_define_type":"multi","defines":{"30":"a.wav","31":"b.wav"}})");
        const auto imported = kivo({"pack", "import", folder.string()});
        ASSERT_EQ(imported.status, 0) << imported.err;
        const auto checked = kivo({"pack", "check", folder.string()});
        for (const ProcessResult* r : {&imported, &checked}) {
            EXPECT_EQ(r->err, clips ? note : "");
        }
        const double gain = importGain(clips ? "clips" : "clean");
        if (clips) {
            EXPECT_EQ(gain, 1.0);
            EXPECT_NE(imported.out.find("played as recorded"), std::string::npos) << imported.out;
        } else {
            EXPECT_GT(gain, 1.0);
            EXPECT_NE(imported.out.find("dB louder to match"), std::string::npos) << imported.out;
        }
    }
}

TEST_F(PackEndToEnd, AZipPackImportsFromItsTopFolder) {
    writeSinglePack(dir.path() / "src");
    writeZip(dir.path() / "Tiny Pack.zip",
             {{"Tiny Pack/config.json", readBytes(dir.path() / "src" / "config.json")},
              {"Tiny Pack/sound.wav", readBytes(dir.path() / "src" / "sound.wav")},
              {"__MACOSX/Tiny Pack/._sound.wav", "resource fork"}});
    const auto imported = kivo({"pack", "import", "Tiny Pack.zip"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    // Only config.json and what it names are kept, and Kivo's record of the import.
    const fs::path record = packs() / "tiny-single" / std::string(kImportRecordName);
    EXPECT_EQ(treeOf(packs()),
              (std::map<std::string, std::uintmax_t>{
                  {"tiny-single", 0},
                  {"tiny-single/" + std::string(kImportRecordName),
                   fs::exists(record) ? fs::file_size(record) : 0},
                  {"tiny-single/config.json", fs::file_size(dir.path() / "src" / "config.json")},
                  {"tiny-single/sound.wav", fs::file_size(dir.path() / "src" / "sound.wav")}}));
}

TEST_F(PackEndToEnd, APackRemovedWhileSelectedFallsBackWithOneLogLine) {
    writeSinglePack(dir.path() / "single");
    ASSERT_EQ(kivo({"pack", "import", "single"}).status, 0);
    const auto removed = kivo({"pack", "remove", "tiny-single"});
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(kivo({"pack", "remove", "tiny-single"}).status, 1);

    const auto r =
        render({interaction(0.0, Kind::keyDown, InteractionEvent::keyDown(KEY_A, false))},
               "[General]\ntypingPack=tiny-single\n");
    const std::string line =
        "[Purlo] Sound pack \"tiny-single\" not found — built-in profile used.";
    const auto first = r.process.err.find(line);
    ASSERT_NE(first, std::string::npos) << r.process.err;
    EXPECT_EQ(r.process.err.find(line, first + 1), std::string::npos);
    std::vector<std::vector<float>> keys;
    for (int i = 1; i <= 5; ++i) {
        keys.push_back(shippedSample("key_modern_" + std::to_string(i)));
    }
    EXPECT_LT(bestFit(r.samples, startFrame(0.0), keys).second.residual, 1e-3);
}

// What a config.json path, a missing path and --as do: the file stands for its folder, a path
// that cannot be read is status 1, and --as imports (or replaces) under another id.
TEST_F(PackEndToEnd, ImportTakesAConfigFileAndAnotherId) {
    writeSinglePack(dir.path() / "single");
    const auto imported = kivo({"pack", "import", "single/config.json"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out,
              "kivo pack: imported \"Tiny single\" as tiny-single (config.json v1, single pack, 3 "
              "keys)\n"
              "kivo pack: its key presses measure -31.2 LUFS; played 0.2 dB louder to match the "
              "built-in sounds\n"
              "To play it, choose it in the Typing tab of Kivo's settings, or run:\n"
              "    kivo ctl set typingPack tiny-single\n");
    EXPECT_EQ(kivo({"pack", "check", "single/config.json"}).status, 0);

    const auto copy = kivo({"pack", "import", "single", "--as", "my-copy"});
    EXPECT_EQ(copy.status, 0) << copy.err;
    EXPECT_NE(copy.out.find("imported \"Tiny single\" as my-copy ("), std::string::npos);
    EXPECT_NE(copy.out.find("    kivo ctl set typingPack my-copy\n"), std::string::npos);
    const auto again = kivo({"pack", "import", "single", "--as=my-copy"});
    EXPECT_NE(again.out.find("kivo pack: replaced \"Tiny single\" as my-copy ("),
              std::string::npos);
    EXPECT_EQ(kivo({"pack", "list"}).out, "my-copy\tTiny single\tconfig.json v1, single\t\t\n"
                                          "tiny-single\tTiny single\tconfig.json v1, single\t\t\n");

    const auto before = treeOf(dir.path() / "data");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } refused[] = {
        {{"pack", "import", "nowhere"},
         1,
         "kivo pack: cannot read nowhere (No such file or directory)\n"},
        {{"pack", "check", "nowhere/config.json"},
         1,
         "kivo pack: cannot read nowhere/config.json (No such file or directory)\n"},
        {{"pack", "import", "single", "--as", "../up"},
         2,
         "kivo pack: refused: \"../up\" is not a usable pack id (1 to 64 letters, digits, '.', "
         "'_' or '-', not starting with '.')\n"},
        {{"pack", "list", "--as", "x"},
         2,
         "kivo pack: usage: kivo pack import PATH [--as ID] | list | check [--strict] PATH | "
         "remove ID (see 'kivo pack --help')\n"},
    };
    for (const auto& c : refused) {
        const auto result = kivo(c.args);
        EXPECT_EQ(result.status, c.status) << c.err;
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(treeOf(dir.path() / "data"), before) << c.err;
    }
}

// A pack big enough that its import takes a while: 48 sounds of two seconds (18 MiB).
void writeBigPack(const fs::path& folder) {
    std::string defines;
    for (int i = 0; i < 48; ++i) {
        const std::string name = "s" + std::to_string(i) + ".wav";
        writeSoundFile(folder / name, {}, constantFrames(96000, 0.1F));
        defines +=
            (i == 0 ? "" : ",") + std::string("\"") + std::to_string(2 + i) + "\":\"" + name + "\"";
    }
    writeBytes(folder / "config.json",
               R"({"id":"big","key_define_type":"multi","defines":{)" + defines + "}}");
}

// The staging folders (".pack-…") in `folder`.
std::vector<std::string> stagingIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; ++it) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(".pack-")) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Starts `kivo pack import big` and stops it (SIGSTOP) the moment its staging folder appears
// in `parent`, so that a signal sent next finds the import under way.
RunningProgram startImportAndHoldIt(const fs::path& work, const fs::path& parent) {
    fs::create_directories(parent);
    const int watch = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(watch, parent.c_str(), IN_CREATE);
    const auto running =
        startKivo({"pack", "import", "big"}, work, {{"XDG_DATA_HOME", (work / "data").string()}});
    for (bool created = false; !created;) {
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        for (char* p = buffer; n > 0 && p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            created = created ||
                      (event->len > 0 && std::string(event->name).starts_with(".pack-import-"));
            p += sizeof(inotify_event) + event->len;
        }
        created = created || n <= 0;
    }
    ::kill(running.pid, SIGSTOP);
    ::close(watch);
    return running;
}

class PackImportSignal : public PackEndToEnd, public testing::WithParamInterface<int> {};

TEST_P(PackImportSignal, StopsTheImportLeavingNothing) {
    writeBigPack(dir.path() / "big");
    const fs::path parent = dir.path() / "data" / "kivo";
    const auto running = startImportAndHoldIt(dir.path(), parent);
    ASSERT_EQ(stagingIn(parent).size(), 1U) << "the import had ended before it was held";
    ::kill(running.pid, GetParam());
    ::kill(running.pid, SIGCONT);
    const auto result = finishProgram(running);
    EXPECT_EQ(result.status, 128 + GetParam()) << result.err;
    EXPECT_EQ(result.err, std::string("kivo pack: stopped by SIG") + sigabbrev_np(GetParam()) +
                              "; nothing was imported\n");
    EXPECT_EQ(stagingIn(parent), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(packs() / "big"));
}

INSTANTIATE_TEST_SUITE_P(Signals, PackImportSignal, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         SignalName());

TEST_F(PackEndToEnd, ASecondSignalEndsTheImportAtOnceLeavingNothing) {
    writeBigPack(dir.path() / "big");
    const fs::path parent = dir.path() / "data" / "kivo";
    const auto running = startImportAndHoldIt(dir.path(), parent);
    ASSERT_EQ(stagingIn(parent).size(), 1U) << "the import had ended before it was held";
    ::kill(running.pid, SIGINT);
    ::kill(running.pid, SIGTERM);
    ::kill(running.pid, SIGCONT);
    const auto result = finishProgram(running);
    EXPECT_EQ(result.status, 128 + SIGTERM) << result.err;
    EXPECT_EQ(stagingIn(parent), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(packs() / "big"));
}

// The first hex digits of this boot's id, as the staging folders' names carry them.
std::string bootTag() {
    std::string id = readBytes("/proc/sys/kernel/random/boot_id");
    std::erase_if(id, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) == 0; });
    return id.substr(0, 8);
}

// A pid that names no process: one that has just ended.
pid_t endedPid() {
    const auto ended = startProgram("/bin/true", {}, fs::temp_directory_path());
    finishProgram(ended);
    return ended.pid;
}

TEST_F(PackEndToEnd, TheNextImportSweepsOnlyEndedImports) {
    writeBigPack(dir.path() / "big");
    const fs::path parent = dir.path() / "data" / "kivo";
    const auto killed = startImportAndHoldIt(dir.path(), parent);
    ::kill(killed.pid, SIGKILL);
    finishProgram(killed);
    const auto left = stagingIn(parent);
    ASSERT_EQ(left.size(), 1U);

    const std::string boot = bootTag();
    const std::string otherBoot = boot == "00000000" ? "11111111" : "00000000";
    const auto folder = [&](const std::string& name, std::time_t age = 0) {
        fs::create_directories(parent / name);
        writeBytes(parent / name / "s.wav", "half a sound");
        const utimbuf times{std::time(nullptr) - age, std::time(nullptr) - age};
        ::utime((parent / name).c_str(), &times);
        return name;
    };
    const std::vector<std::string> swept{
        left.front(),
        folder(".pack-import-" + boot + "-" + std::to_string(endedPid()) + "-aB3dE9"),
        folder(".pack-unpack-" + otherBoot + "-" + std::to_string(::getpid()) + "-Zz0000"),
        folder(".pack-remove-" + boot + "-" + std::to_string(endedPid()) + "-q1w2e3"),
        folder(".pack-import-Ab12Cd", 2 * 3600), // named before the owner was recorded
    };
    const std::vector<std::string> kept{
        folder(".pack-import-" + boot + "-" + std::to_string(::getpid()) + "-aB3dE9"), // alive
        folder(".pack-import-Xy98Zw", 60),             // old-style, but young: maybe still at work
        folder(".pack-imports-" + boot + "-1-aB3dE9"), // not a staging folder of ours
        folder(".pack-import-" + boot + "-x1-aB3dE9"),
    };

    writeSinglePack(dir.path() / "single");
    const auto imported = kivo({"pack", "import", "single"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    auto expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stagingIn(parent), expected);
    EXPECT_EQ(kivo({"pack", "list"}).out, "tiny-single\tTiny single\tconfig.json v1, single\t\t\n");
}

} // namespace
} // namespace kivo::test
