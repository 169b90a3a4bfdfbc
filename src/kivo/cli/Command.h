#pragma once

// The kivo command line: a registry of subcommands and a small option parser.
//
// A subcommand lives in its own file in this folder (the CMakeLists picks up every *.cpp) and
// registers itself with a file-scope CommandRegistration; main() finds it by name. Nothing
// else has to change to add one. Everything here runs on the process's main thread.

#include "core/util/Result.h"
#include "kivo/Context.h"

#include <initializer_list>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::cli {

struct OptionSpec {
    std::string_view name;      // "--render"
    std::string_view valueName; // "OUT.wav"; empty for a flag that takes no value
    std::string_view help;
};

// One action of a command that takes an action word first (`kivo pack import PATH`), for the
// command's help: "import PATH [--as ID]" and what it does.
struct ActionSpec {
    std::string_view usage;
    std::string_view help;
};

class Arguments;

struct CommandSpec {
    std::string_view name;     // "replay"
    std::string_view operands; // "TRACE.jsonl", shown in the usage line
    std::string_view summary;  // what it does, for `kivo --help` (wrapped there)
    std::size_t minPositional = 0;
    std::size_t maxPositional = 0;
    std::vector<OptionSpec> options;
    // Runs the command after its arguments were parsed; returns the exit status.
    int (*run)(const Arguments& arguments, const Context& context) = nullptr;
    // Lines `kivo COMMAND --help` prints after the options (what the operands take, the exit
    // status, where files live); empty for none. A line past kHelpWidth is wrapped.
    std::string_view details = {};
    // The actions, listed under the summary in the command's help; empty for a command without.
    std::vector<ActionSpec> actions = {};
};

class Arguments {
public:
    const std::vector<std::string>& positional() const { return positional_; }
    bool has(std::string_view option) const;
    // The value given to an option that takes one, if it was given.
    std::optional<std::string> value(std::string_view option) const;

private:
    friend Result<Arguments> parseArguments(const CommandSpec&, const std::vector<std::string>&);
    std::vector<std::string> positional_;
    std::map<std::string, std::string, std::less<>> options_;
};

// Registers a subcommand for the lifetime of the process. Use one per command, at file scope.
class CommandRegistration {
public:
    explicit CommandRegistration(CommandSpec command);
};

// Every registered command, sorted by name.
std::vector<const CommandSpec*> registeredCommands();
const CommandSpec* findCommand(std::string_view name);

// Parses the words after the command name. Accepts "--opt VALUE", "--opt=VALUE", and "--" to
// end the options. Refuses, in one line beginning with the command's name and without the
// "kivo " prefix, a word that is not an option of the command, a missing value, or a wrong
// operand count.
Result<Arguments> parseArguments(const CommandSpec& command, const std::vector<std::string>& words);

// Writes the command's usage line, summary, actions, options and details, no line longer than
// kHelpWidth.
void printCommandHelp(const CommandSpec& command, std::ostream& out);

// The widest line of any help text: it fits an 80-column terminal without reaching its edge.
inline constexpr std::size_t kHelpWidth = 79;

// Writes `text` as words wrapped at kHelpWidth, every line indented by `indent` spaces (the
// first by `firstIndent` when given: a text that continues a line already begun).
void writeWrapped(std::ostream& out, std::string_view text, std::size_t indent,
                  std::optional<std::size_t> firstIndent = std::nullopt);

// Writes one row of a two-column list: `left` indented by two spaces, `text` wrapped in a
// column starting at `column`; when `left` reaches into the column, `text` starts on the next
// line.
void writeHelpRow(std::ostream& out, std::string_view left, std::size_t column,
                  std::string_view text);

} // namespace kivo::cli
