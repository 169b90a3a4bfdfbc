#include "kivo/cli/Command.h"

#include <algorithm>
#include <ostream>

namespace kivo::cli {

namespace {

std::vector<CommandSpec>& registry() {
    static std::vector<CommandSpec> commands;
    return commands;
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
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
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

void printCommandHelp(const CommandSpec& command, std::ostream& out) {
    out << "Usage: kivo " << command.name;
    if (!command.operands.empty()) {
        out << ' ' << command.operands;
    }
    if (!command.options.empty()) {
        out << " [options]";
    }
    out << "\n  " << command.summary << "\n";
    if (!command.options.empty()) {
        out << "Options:\n";
    }
    for (const auto& option : command.options) {
        std::string left = std::string(option.name);
        if (!option.valueName.empty()) {
            left += ' ';
            left += option.valueName;
        }
        out << "  " << left;
        for (std::size_t pad = left.size(); pad < 22; ++pad) {
            out << ' ';
        }
        out << ' ' << option.help << "\n";
    }
    if (!command.details.empty()) {
        out << "\n" << command.details << "\n";
    }
}

} // namespace kivo::cli
