// Guards the help and the manual page against drifting apart from the commands: every line of
// `kivo --help` and of each `kivo COMMAND --help` fits an 80-column terminal, and every command,
// action and option the help names has its place in the manual page.
#include "KivoProcess.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

namespace kivo::test {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The names listed under `heading` ("Commands:", "Actions:") up to the next heading or blank
// line: the first word of each line indented by exactly two spaces.
std::vector<std::string> listedUnder(const std::string& help, const std::string& heading) {
    std::vector<std::string> names;
    bool inside = false;
    for (const std::string& line : linesOf(help)) {
        if (line == heading) {
            inside = true;
        } else if (inside && (line.empty() || line[0] != ' ')) {
            inside = false;
        } else if (inside && line.size() > 2 && line[2] != ' ') {
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    return names;
}

// The long options a help text names, "--render" and so on.
std::set<std::string> optionsIn(const std::string& help) {
    std::set<std::string> options;
    const std::regex option("(^|[\\s\\[(])(--[a-z][a-z-]*)");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
         it != std::sregex_iterator(); ++it) {
        options.insert((*it)[2]);
    }
    return options;
}

// The manual page's text as a reader sees the words: roff's "\-" is a "-".
std::string manualWords() {
    std::string text = readWholeFile(KIVO_MAN_PAGE);
    for (std::string::size_type at; (at = text.find("\\-")) != std::string::npos;) {
        text.replace(at, 2, "-");
    }
    return text;
}

// Whether the manual page names `word` in bold, as its COMMANDS and OPTIONS sections name
// things: ".B word", ".BI word ...", ".BR a \", \" word".
bool manualNames(const std::string& manual, const std::string& word) {
    const std::regex tag("^\\.(B|BI|BR) (.*[ \"])?" +
                             std::regex_replace(word, std::regex("[.+]"), "\\$&") + "( |\"|,|$)",
                         std::regex::multiline);
    return std::regex_search(manual, tag);
}

TEST(KivoHelp, EveryLineFitsAnEightyColumnTerminal) {
    TempDir dir;
    const auto help = runKivo({"--help"}, dir.path());
    ASSERT_EQ(help.status, 0);
    std::vector<std::string> texts{help.out};
    for (const std::string& command : listedUnder(help.out, "Commands:")) {
        const auto own = runKivo({command, "--help"}, dir.path());
        EXPECT_EQ(own.status, 0) << command;
        texts.push_back(own.out);
    }
    ASSERT_GT(texts.size(), 5U);
    for (const std::string& text : texts) {
        for (const std::string& line : linesOf(text)) {
            EXPECT_LE(line.size(), 80U) << line;
            EXPECT_EQ(line.find('\t'), std::string::npos) << line;
        }
    }
}

TEST(KivoHelp, EveryCommandActionAndOptionIsInTheManualPage) {
    TempDir dir;
    const std::string manual = manualWords();
    const auto help = runKivo({"--help"}, dir.path());
    const auto commands = listedUnder(help.out, "Commands:");
    EXPECT_NE(std::find(commands.begin(), commands.end(), "pack"), commands.end());
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(manualNames(manual, command)) << "no paragraph for " << command;
        const std::string own = runKivo({command, "--help"}, dir.path()).out;
        for (const std::string& action : listedUnder(own, "Actions:")) {
            EXPECT_TRUE(manualNames(manual, action))
                << "no paragraph for " << command << " " << action;
        }
        for (const std::string& option : optionsIn(own)) {
            EXPECT_TRUE(manualNames(manual, option)) << "no paragraph for " << option;
        }
    }
}

} // namespace
} // namespace kivo::test
