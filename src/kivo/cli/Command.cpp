#include "kivo/cli/Command.h"

#include <algorithm>
#include <ostream>
#include <string>

namespace kivo::cli {

namespace {

std::vector<CommandSpec>& registry() {
    static std::vector<CommandSpec> commands;
    return commands;
}

// "-12", "-0.5" or "-.5": a negative number, which is an operand (`kivo ctl set
// typingPackLevel -6`), never an option: every option is spelled "--name".
bool isNegativeNumber(std::string_view word) {
    const std::size_t digit = word.size() > 2 && word[1] == '.' ? 2 : 1;
    return word.size() > digit && word[0] == '-' && word[digit] >= '0' && word[digit] <= '9';
}

const OptionSpec* findOption(const CommandSpec& command, std::string_view name) {
    for (const auto& option : command.options) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace

bool Arguments::has(std::string_view option) const {
    return options_.find(option) != options_.end();
}

std::optional<std::string> Arguments::value(std::string_view option) const {
    const auto it = options_.find(option);
    if (it == options_.end()) {
        return std::nullopt;
    }
    return it->second;
}

CommandRegistration::CommandRegistration(CommandSpec command) {
    registry().push_back(std::move(command));
}

std::vector<const CommandSpec*> registeredCommands() {
    std::vector<const CommandSpec*> commands;
    for (const auto& command : registry()) {
        commands.push_back(&command);
    }
    std::sort(commands.begin(), commands.end(),
              [](const CommandSpec* a, const CommandSpec* b) { return a->name < b->name; });
    return commands;
}

const CommandSpec* findCommand(std::string_view name) {
    for (const auto& command : registry()) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

Result<Arguments> parseArguments(const CommandSpec& command,
                                 const std::vector<std::string>& words) {
    Arguments parsed;
    const std::string prefix = std::string(command.name) + ": ";
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (optionsEnded || word.size() < 2 || word[0] != '-' || isNegativeNumber(word)) {
            parsed.positional_.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        const auto equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const OptionSpec* option = findOption(command, name);
        if (option == nullptr) {
            return fail(prefix + "unknown option '" + name + "'");
        }
        if (option->valueName.empty()) {
            if (equals != std::string::npos) {
                return fail(prefix + "option '" + name + "' takes no value");
            }
            parsed.options_[name] = "";
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < words.size()) {
            value = words[++i];
        } else {
            return fail(prefix + "option '" + name + "' needs a value (" +
                        std::string(option->valueName) + ")");
        }
        if (value.empty()) {
            return fail(prefix + "option '" + name + "' needs a non-empty value");
        }
        parsed.options_[name] = value;
    }
    if (parsed.has("--help")) {
        return parsed;
    }
    const std::size_t count = parsed.positional_.size();
    if (count < command.minPositional) {
        return fail(prefix + "missing " + std::string(command.operands));
    }
    if (count > command.maxPositional) {
        return fail(prefix + "unexpected argument '" + parsed.positional_[command.maxPositional] +
                    "'");
    }
    return parsed;
}

namespace {

// Writes `text` wrapped at kHelpWidth from `column`, where the line written so far ends;
// continuation lines are indented by `indent`.
void wrapFrom(std::ostream& out, std::string_view text, std::size_t indent, std::size_t column) {
    bool lineEmpty = true;
    while (!text.empty()) {
        const auto start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            break;
        }
        text.remove_prefix(start);
        const std::string_view word = text.substr(0, text.find(' '));
        text.remove_prefix(word.size());
        if (!lineEmpty && column + 1 + word.size() > kHelpWidth) {
            out << '\n' << std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out << ' ';
            ++column;
        }
        out << word;
        column += word.size();
        lineEmpty = false;
    }
    out << '\n';
}

} // namespace

void writeWrapped(std::ostream& out, std::string_view text, std::size_t indent,
                  std::optional<std::size_t> firstIndent) {
    const std::size_t first = firstIndent.value_or(indent);
    out << std::string(first, ' ');
    wrapFrom(out, text, indent, first);
}

void writeHelpRow(std::ostream& out, std::string_view left, std::size_t column,
                  std::string_view text) {
    out << "  " << left;
    const std::size_t used = 2 + left.size();
    if (used + 1 > column) {
        out << '\n';
        writeWrapped(out, text, column);
    } else {
        out << std::string(column - used, ' ');
        wrapFrom(out, text, column, column);
    }
}

namespace {

// The column of a list's second part: past its longest left part, within bounds.
template <typename Rows, typename Left> std::size_t columnFor(const Rows& rows, Left left) {
    constexpr std::size_t kNarrowest = 12;
    constexpr std::size_t kWidest = 26;
    std::size_t widest = 0;
    for (const auto& row : rows) {
        const std::size_t width = 2 + left(row).size() + 2;
        if (width <= kWidest) {
            widest = std::max(widest, width);
        }
    }
    return std::clamp(widest, kNarrowest, kWidest);
}

std::string optionLeft(const OptionSpec& option) {
    std::string left(option.name);
    if (!option.valueName.empty()) {
        left += ' ';
        left += option.valueName;
    }
    return left;
}

} // namespace

void printCommandHelp(const CommandSpec& command, std::ostream& out) {
    std::string usage = "Usage: kivo " + std::string(command.name);
    if (!command.operands.empty()) {
        usage += ' ';
        usage += command.operands;
    }
    if (!command.options.empty()) {
        usage += " [options]";
    }
    writeWrapped(out, usage, 7 + command.name.size() + 6, 0);
    writeWrapped(out, command.summary, 2);
    if (!command.actions.empty()) {
        out << "Actions:\n";
        const std::size_t column =
            columnFor(command.actions, [](const ActionSpec& action) { return action.usage; });
        for (const auto& action : command.actions) {
            writeHelpRow(out, action.usage, column, action.help);
        }
    }
    if (!command.options.empty()) {
        out << "Options:\n";
        const std::size_t column =
            columnFor(command.options, [](const OptionSpec& option) { return optionLeft(option); });
        for (const auto& option : command.options) {
            writeHelpRow(out, optionLeft(option), column, option.help);
        }
    }
    if (!command.details.empty()) {
        out << "\n";
        std::string_view details = command.details;
        while (!details.empty()) {
            const auto end = details.find('\n');
            writeWrapped(out, details.substr(0, end), 0);
            details.remove_prefix(end == std::string_view::npos ? details.size() : end + 1);
        }
    }
}

} // namespace kivo::cli
