// Guards the settings as they live on disk: the keys and text QSettings writes, values read
// back in a new process's store, garbage text falling back without being rewritten, every save
// writing the whole state (a file deleted while Kivo runs loses nothing), and a file that
// cannot be written being reported while the new value still holds.
#include "core/settings/AppSettings.h"
#include "platform/linux/settings/QSettingsKeyValueStore.h"
#include "support/kivo_test/CaseNames.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/TempDir.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace kivo::test {
namespace {

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

bool hasLine(const std::string& text, const std::string& line) {
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (l == line) {
            return true;
        }
    }
    return false;
}

class SettingsFileTest : public ::testing::Test {
protected:
    // A store with its own key-value store over `file`, as one launch of the application.
    struct Launch {
        explicit Launch(const std::filesystem::path& file, ManualMainQueue& queue,
                        SettingsSnapshot& snapshot, CapturingLog& log)
            : store(QString::fromStdString(file.string())), settings(store, queue, snapshot, log) {}
        QSettingsKeyValueStore store;
        AppSettings settings;
    };

    std::unique_ptr<Launch> launch() {
        return std::make_unique<Launch>(file, queue, snapshot, log);
    }

    TempDir dir;
    std::filesystem::path file = dir.path() / "Kivo.conf";
    FakeClock clock;
    ManualMainQueue queue{clock};
    SettingsSnapshot snapshot;
    CapturingLog log;
};

TEST_F(SettingsFileTest, FreshInstallWritesNothingAndAssignmentsRoundTrip) {
    {
        auto first = launch();
        EXPECT_EQ(first->settings.volume(), 0.8);
        queue.drain();
        EXPECT_FALSE(std::filesystem::exists(file)); // registration is never written

        first->settings.volume(0.25);
        first->settings.voice(Voice::tok);
        first->settings.hapticPattern(HapticPattern::levelChange);
        first->settings.scrollHaptics(false);
        first->settings.typingProfile(TypingProfile::minimal);
        first->settings.gestureTheme(GestureTheme::macos);
    }
    const std::string text = readText(file);
    EXPECT_TRUE(hasLine(text, "volume=0.25")) << text;
    EXPECT_TRUE(hasLine(text, "voice=Tok")) << text;
    EXPECT_TRUE(hasLine(text, "hapticPattern=2")) << text;
    EXPECT_TRUE(hasLine(text, "hapticsEnabled=false")) << text;
    EXPECT_TRUE(hasLine(text, "typingProfile=Minimal Mechanical")) << text;
    EXPECT_TRUE(hasLine(text, "gestureTheme=macOS-inspired")) << text;
    EXPECT_EQ(text.find("hapticsMasterEnabled"), std::string::npos) << text;
    EXPECT_EQ(text.find("mouseVolume"), std::string::npos) << text;

    auto second = launch();
    EXPECT_EQ(second->settings.volume(), 0.25);
    EXPECT_EQ(snapshot.read().scrollVolume, 0.25);
    EXPECT_EQ(second->settings.voice(), Voice::tok);
    EXPECT_EQ(second->settings.hapticPattern(), HapticPattern::levelChange);
    EXPECT_FALSE(second->settings.scrollHaptics());
    EXPECT_TRUE(second->settings.hapticsEnabled());
    EXPECT_EQ(second->settings.typingProfile(), TypingProfile::minimal);
    EXPECT_EQ(second->settings.gestureTheme(), GestureTheme::macos);
    EXPECT_TRUE(log.lines().empty());
}

// A list goes through QSettings' own list syntax, whose empty list ("@Invalid()") and
// one-item list (a plain text) this store must read back as the same lists.
TEST_F(SettingsFileTest, TheRulesOfApplicationsRoundTripWhateverTheirNumber) {
    const AppQuietRules three = {{"steam.desktop", AppQuietScope::everything},
                                 {"wine-Programs-My Game.desktop", AppQuietScope::mouse},
                                 {"org.gnome.Terminal.desktop", AppQuietScope::typing}};
    for (const AppQuietRules& rules : {three, AppQuietRules{three[1]}, AppQuietRules{}}) {
        launch()->settings.quietApps(rules);
        auto again = launch();
        EXPECT_EQ(again->settings.quietApps(), rules) << readText(file);
    }
    EXPECT_TRUE(hasLine(readText(file), "quietApps=")) << readText(file);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    // A hand-edited rule Kivo does not take: the fallback (no rules), one line, the text kept.
    writeText(file, "[General]\nquietApps=steam.desktop:everything, steam:typing\n");
    EXPECT_TRUE(launch()->settings.quietApps().empty());
    EXPECT_TRUE(log.contains(
        "[Purlo] Setting \"quietApps\" holds a value it does not take ('quietApps' takes rules "
        "\"<desktop-file id>:<what it silences>\"; \"steam\" is no desktop-file id (the name "
        "of an application's .desktop file, such as \"firefox-esr.desktop\").) — using []; the "
        "stored value is kept until the setting is changed."))
        << log.lines().back();
    EXPECT_TRUE(hasLine(readText(file), "quietApps=steam.desktop:everything, steam:typing"));
}

TEST_F(SettingsFileTest, RestoreDefaultsPutsEveryRestoredKeyInTheFile) {
    launch()->settings.restoreDefaults();
    QSettings check(QString::fromStdString(file.string()), QSettings::NativeFormat);
    for (const SettingInfo& info : settingInfos()) {
        EXPECT_EQ(check.contains(QString::fromUtf8(info.key.data(), info.key.size())),
                  info.restoredByDefaults)
            << info.key;
    }
    EXPECT_TRUE(hasLine(readText(file), "hapticTickVolume=0.35"));
    EXPECT_TRUE(hasLine(readText(file), "hapticTickSound=Metallic Tick"));
}

TEST_F(SettingsFileTest, GarbageLoadsTheFallbackAndStaysUntilTheSettingIsSet) {
    const std::vector<std::string> garbage = {
        "hapticPattern=banana", "volume=loud",    "hapticTickSound=soft tick",
        "masterEnabled=maybe",  "dragVolume=nan",
    };
    std::string text = "[General]\n";
    for (const auto& line : garbage) {
        text += line + "\n";
    }
    text += "typingProfile=Minimal Mechanical\ngestureVolume=1.25\n";
    writeText(file, text);

    auto app = launch();
    EXPECT_EQ(app->settings.hapticPattern(), HapticPattern::generic);
    EXPECT_EQ(app->settings.volume(), 0.8);
    EXPECT_EQ(app->settings.hapticTickSound(), HapticTickSound::metallic);
    EXPECT_TRUE(app->settings.masterEnabled());
    EXPECT_EQ(app->settings.dragVolume(), 0.3);
    EXPECT_EQ(app->settings.typingProfile(), TypingProfile::minimal);
    // A volume outside 0 … 1 loads as the file holds it (the player clamps it where it plays);
    // only the bus and the window refuse it.
    EXPECT_EQ(app->settings.gestureVolume(), 1.25);
    EXPECT_EQ(log.lines().size(), garbage.size());
    EXPECT_TRUE(log.contains("[Purlo] Setting \"hapticPattern\" holds a value that cannot be read "
                             "— using 0; the stored value is kept until the setting is changed."));

    // Another setting's write rewrites the file: the garbage must survive it verbatim.
    app->settings.mouseVolume(0.5);
    text = readText(file);
    for (const auto& line : garbage) {
        EXPECT_TRUE(hasLine(text, line)) << line << " in\n" << text;
    }
    EXPECT_TRUE(hasLine(text, "mouseVolume=0.5")) << text;

    app->settings.hapticPattern(HapticPattern::alignment);
    text = readText(file);
    EXPECT_TRUE(hasLine(text, "hapticPattern=1")) << text;
    EXPECT_FALSE(hasLine(text, "hapticPattern=banana")) << text;
    EXPECT_TRUE(hasLine(text, "volume=loud")) << text;
}

TEST_F(SettingsFileTest, ANonSettingsFileIsReportedOnceReadAsEmptyAndKeptAside) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"binary with a setting inside",
         std::string("\x7f"
                     "ELF\0\0volume=1.7\n\x01",
                     17),
         " holds binary data, not settings"},
        {"Latin-1 text", "volume=1.7\n\xe9t\xe9=oui\n", " holds binary data, not settings"},
        {"prose", "Dear Kivo,\n  please be louder.\n", " holds no settings (no key=value line)"},
        // A typed value makes QSettings decode raw bytes: this one (found by the settings
        // fuzzer) claims a string of 65 GB. Escapes could spell the '@'; lists hold values too.
        {"a typed value",
         "; #omment\n[General]\nvolume=\"0.5\"\ntypingVolume=@Variant(\\0\\0\\0\\typingHaptx87?"
         "\\0\\0\\0)\nkeys\\\\with\\\\slashes=1\n[Other]\nvolume=3\n",
         " holds a value Kivo never writes (line 4: typed or escaped data)"},
        {"an escaped '@'", "volume=0.5\nmouseVolume=\\x40Variant(x)\n",
         " holds a value Kivo never writes (line 2: typed or escaped data)"},
        {"a typed value in a list, past the first 64 KiB",
         "volume=0.5\n" + std::string(70000, ';') + "\n[Other]\nsize=1, @Size(1 2)\n",
         " holds a value Kivo never writes (line 4: typed or escaped data)"},
        {"over 1 MiB", "volume=0.5\n" + std::string(1024 * 1024, '#'),
         " is larger than any settings file (over 1 MiB)"},
    };
    for (const Case& c : cases) {
        writeText(file, c.bytes);
        CapturingLog caseLog;
        auto app = std::make_unique<Launch>(file, queue, snapshot, caseLog);
        const std::string expected =
            "[Purlo] Settings file ignored: " + file.string() + c.reason + " — using the defaults.";
        EXPECT_EQ(caseLog.lines(), std::vector<std::string>{expected}) << c.what;
        EXPECT_EQ(app->settings.volume(), 0.8) << c.what;

        app->settings.mouseVolume(0.5);
        EXPECT_EQ(readText(std::filesystem::path(file.string() + ".unreadable")), c.bytes)
            << c.what;
        EXPECT_EQ(readText(file), "[General]\nmouseVolume=0.5\n") << c.what;
        EXPECT_EQ(app->settings.volume(), 0.8) << c.what;
        app.reset();
        std::filesystem::remove(file.string() + ".unreadable");
    }
}

TEST_F(SettingsFileTest, SettingsTextWithCommentsOrNothingIsNotReported) {
    // "@@" is how QSettings writes a string that starts with '@'; other escapes are plain text.
    for (const std::string text :
         {"", "\n\n", "; a comment\n[General]\nvolume=0.5\n", "# only a comment\n", "volume=0.5\n",
          "[General]\n", "typingPack=@@home\n", "soundProfile=\"a\\tb\\\\c@\"\n"}) {
        writeText(file, text);
        CapturingLog caseLog;
        Launch app(file, queue, snapshot, caseLog);
        EXPECT_TRUE(caseLog.lines().empty()) << text;
    }
}

TEST_F(SettingsFileTest, UnwritableFileIsLoggedAndTheNewValueHolds) {
    // A regular file where the directory should be: no one, root included, can create the
    // settings file below it.
    const auto blocker = dir.path() / "blocked";
    writeText(blocker, "not a directory");
    file = blocker / "Kivo.conf";

    auto app = launch();
    app->settings.volume(0.3);
    app->settings.voice(Voice::fel);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[Purlo] Settings could not be saved (" + file.string() +
                                       " cannot be written) — changes hold until "
                                       "Kivo quits."});
    EXPECT_EQ(app->settings.volume(), 0.3);
    queue.drain();
    EXPECT_EQ(snapshot.read().scrollVolume, 0.3);
    EXPECT_EQ(snapshot.read().voice, Voice::fel);
    const auto held = app->store.readDouble("volume");
    EXPECT_EQ(held.lookup, KeyValueStore::Lookup::found);
    EXPECT_EQ(held.value, 0.3);

    // Once the directory can be created, the next write saves, and nothing of before is lost.
    std::filesystem::remove(blocker);
    app->settings.dragHaptics(false);
    const std::string text = readText(file);
    EXPECT_TRUE(hasLine(text, "dragHaptics=false")) << text;
    EXPECT_TRUE(hasLine(text, "volume=0.3")) << text;
    EXPECT_TRUE(hasLine(text, "voice=Fel")) << text;
    EXPECT_EQ(log.lines().size(), 1U);
}

TEST_F(SettingsFileTest, AFileDeletedWhileKivoRunsGetsEveryKeyBackAtTheNextSave) {
    writeText(file, "[General]\ndidSetupLoginItem=true\nvoice=Tok\ntypingHaptics=true\n"
                    "futureSetting=kept as it was\n[Elsewhere]\nnote=mine\n");
    auto app = launch();
    EXPECT_EQ(app->settings.voice(), Voice::tok);
    std::filesystem::remove(file);

    app->settings.volume(0.3);
    const std::string text = readText(file);
    for (const std::string line : {"didSetupLoginItem=true", "voice=Tok", "typingHaptics=true",
                                   "futureSetting=kept as it was", "note=mine", "volume=0.3"}) {
        EXPECT_TRUE(hasLine(text, line)) << line << " in\n" << text;
    }
    app.reset();
    auto again = launch();
    EXPECT_EQ(again->settings.voice(), Voice::tok);
    EXPECT_TRUE(again->settings.typingHaptics());
    EXPECT_EQ(again->store.readBool("didSetupLoginItem").value, true);
}

TEST_F(SettingsFileTest, AFileEditedWhileKivoRunsKeepsTheNewKeysBesideKivosOwn) {
    auto app = launch();
    app->settings.voice(Voice::glu);
    std::ofstream(file, std::ios::app) << "addedByHand=1\n";
    app->settings.dragHaptics(false);
    const std::string text = readText(file);
    EXPECT_TRUE(hasLine(text, "addedByHand=1")) << text;
    EXPECT_TRUE(hasLine(text, "voice=Glu")) << text;
    EXPECT_TRUE(hasLine(text, "dragHaptics=false")) << text;
}

TEST(SettingsFileLocation, DefaultStoreLivesInKivoConfUnderTheConfigHome) {
    const std::filesystem::path configHome = std::getenv("XDG_CONFIG_HOME");
    const auto expected = configHome / "Kivo" / "Kivo.conf";
    std::filesystem::remove(expected);
    {
        QSettingsKeyValueStore store;
        EXPECT_EQ(store.fileName().toStdString(), expected.string());
        EXPECT_TRUE(store.set("masterEnabled", false));
    }
    EXPECT_TRUE(hasLine(readText(expected), "masterEnabled=false"));
}

// How stored text reads as each type.
struct ParseCase {
    const char* line; // the text after "key="
    const char* type; // bool, double, integer, string
    KeyValueStore::Lookup lookup;
    StoredValue value; // when found
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << "key=" << c.line << " as " << c.type;
}

class StoredTextTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StoredTextTest, ReadsAsExpected) {
    const ParseCase& c = GetParam();
    TempDir dir;
    const auto file = dir.path() / "Kivo.conf";
    writeText(file, std::string("[General]\nkey=") + c.line + "\n");
    QSettingsKeyValueStore store(QString::fromStdString(file.string()));
    const std::string type = c.type;
    KeyValueStore::Lookup lookup{};
    StoredValue value;
    if (type == "bool") {
        auto r = store.readBool("key");
        lookup = r.lookup;
        value = r.value;
    } else if (type == "double") {
        auto r = store.readDouble("key");
        lookup = r.lookup;
        value = r.value;
    } else if (type == "integer") {
        auto r = store.readInteger("key");
        lookup = r.lookup;
        value = r.value;
    } else if (type == "list") {
        auto r = store.readList("key");
        lookup = r.lookup;
        value = r.value;
    } else {
        auto r = store.readString("key");
        lookup = r.lookup;
        value = r.value;
    }
    EXPECT_EQ(lookup, c.lookup);
    if (c.lookup == KeyValueStore::Lookup::found) {
        EXPECT_EQ(value, c.value);
    }
}

using L = KeyValueStore::Lookup;
using I = std::int64_t;
using S = std::string;

INSTANTIATE_TEST_SUITE_P(
    Parsing, StoredTextTest,
    ::testing::Values(
        ParseCase{"true", "bool", L::found, true}, ParseCase{"FALSE", "bool", L::found, false},
        ParseCase{"1", "bool", L::found, true}, ParseCase{"0", "bool", L::found, false},
        ParseCase{"yes", "bool", L::unreadable, false}, ParseCase{"", "bool", L::unreadable, false},
        ParseCase{"0.35", "double", L::found, 0.35}, ParseCase{"1e-1", "double", L::found, 0.1},
        ParseCase{"2", "double", L::found, 2.0}, ParseCase{"nan", "double", L::unreadable, 0.0},
        ParseCase{"inf", "double", L::unreadable, 0.0},
        ParseCase{"0.5x", "double", L::unreadable, 0.0}, ParseCase{"2", "integer", L::found, I{2}},
        ParseCase{"-1", "integer", L::found, I{-1}},
        ParseCase{"2.0", "integer", L::unreadable, I{0}},
        ParseCase{"two", "integer", L::unreadable, I{0}},
        ParseCase{"Soft Tick", "string", L::found, S("Soft Tick")},
        ParseCase{"\"a, b\"", "string", L::found, S("a, b")},
        ParseCase{"a, b", "string", L::unreadable, S()},
        ParseCase{"a, b", "list", L::found, StoredList{"a", "b"}},
        ParseCase{"\"a, b\", c", "list", L::found, StoredList{"a, b", "c"}},
        ParseCase{"a", "list", L::found, StoredList{"a"}},
        ParseCase{"", "list", L::found, StoredList{}}),
    [](const ::testing::TestParamInfo<ParseCase>& param) {
        return caseNameAt(param.index, std::string(param.param.line) + "_as_" + param.param.type);
    });

TEST(StoredText, RegisteredValuesAnswerOnlyForAbsentKeysAndAreNeverWritten) {
    TempDir dir;
    const auto file = dir.path() / "Kivo.conf";
    writeText(file, "[General]\nvolume=0.5\n");
    {
        QSettingsKeyValueStore store(QString::fromStdString(file.string()));
        const std::pair<std::string_view, StoredValue> defaults[] = {{"volume", 0.8},
                                                                     {"voice", S("Wub")}};
        store.registerDefaults(defaults);
        EXPECT_EQ(store.readDouble("volume").value, 0.5);
        EXPECT_EQ(store.readString("voice").value, "Wub");
        EXPECT_EQ(store.readString("voice").lookup, L::found);
        EXPECT_EQ(store.readString("mouseTheme").lookup, L::absent);
        EXPECT_TRUE(store.set("masterEnabled", true));
    }
    const std::string text = readText(file);
    EXPECT_EQ(text.find("voice"), std::string::npos) << text;
    EXPECT_TRUE(hasLine(text, "volume=0.5")) << text;
}

} // namespace
} // namespace kivo::test
