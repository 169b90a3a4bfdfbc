// Guards the KWin script's install: the folder lands whole in the data folder (an earlier copy
// replaced, no temporary left), kwinrc is turned on through kwriteconfig5 as an argument list,
// the installed main file is what KWin is asked to load, and each failure says which step failed
// instead of claiming success: no script shipped, the copy refused, no kwriteconfig5, KWin absent.
#include "app/quiet/KWinScriptInstaller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kivo {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct KWinScriptInstallerTest : ::testing::Test {
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("kivo-kwin-install-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        source = root / "share" / "kivo-focus";
        writeFile(source / "metadata.json", "{\"KPlugin\":{\"Id\":\"kivo-focus\"}}");
        writeFile(source / "contents" / "code" / "main.js", "// new\n");
        dataHome = root / "data";
        ports.findProgram = [this](const std::string& name) {
            return name == "kwriteconfig5" && haveWriter ? "/usr/bin/kwriteconfig5" : "";
        };
        ports.run = [this](const std::string& program, const std::vector<std::string>& arguments) {
            commands.push_back(program);
            for (const std::string& argument : arguments) {
                commands.push_back(argument);
            }
            return std::optional<int>(writerExit);
        };
        ports.loadAndRun = [this](const std::string& mainFile) -> Result<void> {
            loaded.push_back(mainFile);
            if (!kwinAnswers) {
                return fail("KWin does not answer on the session bus (no owner)");
            }
            return {};
        };
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path target() const { return dataHome / "kwin" / "scripts" / "kivo-focus"; }

    fs::path root;
    fs::path source;
    fs::path dataHome;
    KWinScriptPorts ports;
    bool haveWriter = true;
    int writerExit = 0;
    bool kwinAnswers = true;
    std::vector<std::string> commands;
    std::vector<std::string> loaded;
};

TEST_F(KWinScriptInstallerTest, ReplacesAnOldCopyEnablesItAndRunsTheInstalledFile) {
    writeFile(target() / "contents" / "code" / "main.js", "// old\n");
    writeFile(target() / "contents" / "code" / "stale.js", "// gone\n");

    const KWinScriptInstall done = installKWinScript(source, dataHome, ports);

    EXPECT_EQ(done.outcome, KWinScriptInstall::Outcome::running) << done.detail;
    EXPECT_TRUE(done.ok());
    EXPECT_EQ(readFile(target() / "contents" / "code" / "main.js"), "// new\n");
    EXPECT_TRUE(fs::exists(target() / "metadata.json"));
    EXPECT_FALSE(fs::exists(target() / "contents" / "code" / "stale.js"));
    // Nothing but the script is left in KWin's folder: no temporary or moved-aside copy.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(target().parent_path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"kivo-focus"});
    EXPECT_EQ(commands, (std::vector<std::string>{"/usr/bin/kwriteconfig5", "--file", "kwinrc",
                                                  "--group", "Plugins", "--key",
                                                  "kivo-focusEnabled", "--type", "bool", "true"}));
    EXPECT_EQ(loaded,
              std::vector<std::string>{(target() / "contents" / "code" / "main.js").string()});
}

TEST_F(KWinScriptInstallerTest, EachFailedStepIsNamed) {
    struct Case {
        const char* name;
        void (*arrange)(KWinScriptInstallerTest&);
        KWinScriptInstall::Outcome outcome;
        const char* detailHas;
        bool installed;
        bool loadAsked;
    };
    using Outcome = KWinScriptInstall::Outcome;
    const Case cases[] = {
        {"no script shipped", [](KWinScriptInstallerTest& t) { fs::remove_all(t.source); },
         Outcome::noScript, "holds no KWin script", false, false},
        // A file where KWin's scripts folder belongs: refused for root too.
        {"scripts folder is a file",
         [](KWinScriptInstallerTest& t) { writeFile(t.dataHome / "kwin" / "scripts", "x"); },
         Outcome::copyFailed, "cannot be made", false, false},
        {"no kwriteconfig5", [](KWinScriptInstallerTest& t) { t.haveWriter = false; },
         Outcome::runningNotKept, "kwriteconfig5 is not installed", true, true},
        {"kwriteconfig5 fails", [](KWinScriptInstallerTest& t) { t.writerExit = 2; },
         Outcome::runningNotKept, "exit code 2", true, true},
        {"KWin absent", [](KWinScriptInstallerTest& t) { t.kwinAnswers = false; },
         Outcome::kwinNotAnswering, "KWin does not answer", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        commands.clear();
        loaded.clear();
        haveWriter = true;
        writerExit = 0;
        kwinAnswers = true;
        SetUp();
        c.arrange(*this);

        const KWinScriptInstall done = installKWinScript(source, dataHome, ports);

        EXPECT_EQ(done.outcome, c.outcome) << done.detail;
        EXPECT_EQ(done.ok(), c.outcome == Outcome::runningNotKept);
        EXPECT_NE(done.detail.find(c.detailHas), std::string::npos) << done.detail;
        EXPECT_EQ(fs::exists(target() / "contents" / "code" / "main.js"), c.installed);
        EXPECT_EQ(!loaded.empty(), c.loadAsked);
    }
}

} // namespace
} // namespace kivo
