// Guards the autostart entry's Exec line against paths that a desktop would split, expand or
// run as something else (spaces, quotes, $, backticks, backslashes, % field codes), and the
// entry reader against treating a disabled entry as enabled.

#include "platform/linux/autostart/DesktopEntryText.h"

#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace kivo {
namespace {

struct ExecCase {
    const char* name;
    std::string program;
    std::string expectedExec;
};

void PrintTo(const ExecCase& c, std::ostream* out) {
    *out << c.name << ": " << c.program;
}

class DesktopEntryExec : public testing::TestWithParam<ExecCase> {};

TEST_P(DesktopEntryExec, WritesTheExactValue) {
    EXPECT_EQ(desktopEntryExec(GetParam().program), GetParam().expectedExec);
}

// What a GLib desktop reads back: the key file's string unescaping, %% to %, then the argument
// quoting. Must give the one original path.
TEST_P(DesktopEntryExec, ReadsBackAsTheOneOriginalArgument) {
    const auto exec = desktopEntryExec(GetParam().program);
    ASSERT_TRUE(exec);
    const std::string file = "[Desktop Entry]\nExec=" + *exec + "\n";
    GKeyFile* keys = g_key_file_new();
    ASSERT_TRUE(
        g_key_file_load_from_data(keys, file.c_str(), file.size(), G_KEY_FILE_NONE, nullptr));
    gchar* value = g_key_file_get_string(keys, "Desktop Entry", "Exec", nullptr);
    ASSERT_NE(value, nullptr);
    std::string expanded;
    for (const char* p = value; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            ++p;
        } else {
            ASSERT_NE(p[0], '%') << "a field code left in " << value;
        }
        expanded += *p;
    }
    int argc = 0;
    gchar** argv = nullptr;
    ASSERT_TRUE(g_shell_parse_argv(expanded.c_str(), &argc, &argv, nullptr)) << expanded;
    EXPECT_EQ(argc, 1);
    EXPECT_EQ(std::string(argv[0]), GetParam().program);
    g_strfreev(argv);
    g_free(value);
    g_key_file_free(keys);
}

// TryExec is a plain string: GLib's key file reading gives the path back as it is.
TEST_P(DesktopEntryExec, TryExecReadsBackAsTheOriginalPath) {
    const auto value = desktopEntryString(GetParam().program);
    ASSERT_TRUE(value);
    const std::string file = "[Desktop Entry]\nTryExec=" + *value + "\n";
    GKeyFile* keys = g_key_file_new();
    ASSERT_TRUE(
        g_key_file_load_from_data(keys, file.c_str(), file.size(), G_KEY_FILE_NONE, nullptr));
    gchar* read = g_key_file_get_string(keys, "Desktop Entry", "TryExec", nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::string(read), GetParam().program);
    g_free(read);
    g_key_file_free(keys);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DesktopEntryExec,
    testing::Values(ExecCase{"Plain", "/usr/bin/kivo", "/usr/bin/kivo"},
                    ExecCase{"Space", "/opt/My Apps/kivo", "\"/opt/My Apps/kivo\""},
                    ExecCase{"DoubleQuote", "/opt/a\"b/kivo", "\"/opt/a\\\\\"b/kivo\""},
                    ExecCase{"SingleQuote", "/opt/it's/kivo", "\"/opt/it's/kivo\""},
                    ExecCase{"Dollar", "/opt/$HOME/kivo", "\"/opt/\\\\$HOME/kivo\""},
                    ExecCase{"Backtick", "/opt/`id`/kivo", "\"/opt/\\\\`id\\\\`/kivo\""},
                    ExecCase{"Backslash", "/opt/a\\b/kivo", "\"/opt/a\\\\\\\\b/kivo\""},
                    ExecCase{"PercentUnquoted", "/opt/100%/kivo", "/opt/100%%/kivo"},
                    ExecCase{"FieldCodeLookalike", "/opt/%f dir/kivo", "\"/opt/%%f dir/kivo\""},
                    ExecCase{"Tab", "/opt/a\tb/kivo", "\"/opt/a\\tb/kivo\""},
                    ExecCase{"Newline", "/opt/a\nb/kivo", "\"/opt/a\\nb/kivo\""},
                    ExecCase{"ShellCharacters", "/opt/a;b&c|d>e<f(g)*?#~/kivo",
                             "\"/opt/a;b&c|d>e<f(g)*?#~/kivo\""},
                    ExecCase{"EqualsAndUtf8", "/opt/kïvo=1/kivo", "/opt/kïvo=1/kivo"}),
    [](const testing::TestParamInfo<ExecCase>& param) { return std::string(param.param.name); });

TEST(DesktopEntryExecRefuses, PathsThatNoEntryCanHold) {
    EXPECT_EQ(desktopEntryExec(""), std::nullopt);
    EXPECT_EQ(desktopEntryExec("/opt/\xff/kivo"), std::nullopt);         // not UTF-8
    EXPECT_EQ(desktopEntryExec("/opt/\xc0\xaf/kivo"), std::nullopt);     // overlong '/'
    EXPECT_EQ(desktopEntryExec("/opt/\xed\xa0\x80/kivo"), std::nullopt); // a surrogate
    EXPECT_EQ(desktopEntryExec("/opt/\x01/kivo"), std::nullopt);         // a control character
    EXPECT_EQ(desktopEntryExec(std::string("/opt/\0/kivo", 11)), std::nullopt);
}

TEST(DesktopEntryValue, ReadsOnlyTheMainGroupWithSpacesAroundTheEqualsSign) {
    const std::string text = "# Hidden=true\n"
                             "[Other]\nHidden=true\n"
                             "[Desktop Entry]\n"
                             "Name=Kivo\n"
                             "Hidden[de]=true\n"
                             "  X-GNOME-Autostart-enabled =  false  \n"
                             "[Desktop Action Quit]\nNoDisplay=true\n";
    EXPECT_EQ(desktopEntryValue(text, "Hidden"), std::nullopt);
    EXPECT_EQ(desktopEntryValue(text, "X-GNOME-Autostart-enabled"), "false");
    EXPECT_EQ(desktopEntryValue(text, "NoDisplay"), std::nullopt);
    EXPECT_EQ(desktopEntryValue("[Desktop Entry]\nHidden=false\nHidden=true\n", "Hidden"), "true");
}

TEST(DesktopEntryBool, AcceptsTheFormsDesktopsRead) {
    EXPECT_EQ(desktopEntryBool("true"), true);
    EXPECT_EQ(desktopEntryBool("1"), true);
    EXPECT_EQ(desktopEntryBool("false"), false);
    EXPECT_EQ(desktopEntryBool("0"), false);
    EXPECT_EQ(desktopEntryBool("True"), std::nullopt);
    EXPECT_EQ(desktopEntryBool("yes"), std::nullopt);
    EXPECT_EQ(desktopEntryBool(""), std::nullopt);
}

} // namespace
} // namespace kivo
