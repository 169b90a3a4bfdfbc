// Entry point of the kivo executable: global options, then dispatch to a registered command.
// Errors are one line on stderr, prefixed "kivo: ", with the exit statuses of Command.h.
#include "kivo/Version.h"
#include "kivo/cli/Command.h"
#include "kivo/tray/TrayApplication.h"

#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace kivo::cli;

void printVersion(std::ostream& out) {
    out << "kivo " << KIVO_VERSION_STRING << " (build " << KIVO_BUILD_NUMBER_STRING << ")\n";
}

void printHelp(std::ostream& out) {
    out << "Usage: kivo                  run the tray application\n"
           "       kivo --help | --version\n"
           "       kivo COMMAND [OPERANDS] [OPTIONS]\n"
           "\n";
    writeWrapped(out,
                 "Kivo answers scrolling, typing, clicks, drags and three-finger swipes with "
                 "short sounds and haptic pulses. Run without a command it is the tray "
                 "application: it stays in the tray, one per session (a second 'kivo' opens the "
                 "running one's settings), and needs a display. 'kivo demo' plays a tour of the "
                 "sounds.",
                 0);
    out << "\nCommands:\n";
    const auto commands = registeredCommands();
    for (const CommandSpec* command : commands) {
        writeHelpRow(out, command->name, 13, command->summary);
    }
    out << "\nOptions:\n";
    writeHelpRow(out, "--help", 13, "this text; 'kivo COMMAND --help' describes one command");
    writeHelpRow(out, "--version", 13, "the version and build number");
    for (const CommandSpec* command : commands) {
        out << "\n";
        printCommandHelp(*command, out);
    }
    out << "\n";
    writeWrapped(out,
                 "Exit status: 0 done; 1 failed (an unreadable or unwritable file, no sound "
                 "output, no display for the tray, no running Kivo for ctl); 2 a bad command "
                 "line or malformed input (the message names the file and line), or a value "
                 "ctl's settings refuse; 3 a change ctl made that could not be saved; 128 + the "
                 "signal's number for a render or a pack import a signal stopped.",
                 0);
}

std::filesystem::path executablePath(const char* argv0) {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        return self;
    }
    return std::filesystem::absolute(argv0, error);
}

int run(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) {
        const Context context{executablePath(argv[0]), std::cout, std::cerr};
        return runTrayApplication(argc, argv, context);
    }
    const std::string& first = words.front();
    if (first == "--help" || first == "-h") {
        printHelp(std::cout);
        return kExitOk;
    }
    if (first == "--version") {
        printVersion(std::cout);
        return kExitOk;
    }
    if (!first.empty() && first[0] == '-') {
        std::cerr << "kivo: unknown option '" << first << "' (see 'kivo --help')\n";
        return kExitBadInput;
    }
    const CommandSpec* command = findCommand(first);
    if (command == nullptr) {
        std::cerr << "kivo: unknown command '" << first << "' (see 'kivo --help')\n";
        return kExitBadInput;
    }
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    const auto arguments = parseArguments(*command, rest);
    if (!arguments) {
        std::cerr << "kivo " << arguments.error() << " (see 'kivo " << command->name
                  << " --help')\n";
        return kExitBadInput;
    }
    if (arguments->has("--help")) {
        printCommandHelp(*command, std::cout);
        return kExitOk;
    }
    const Context context{executablePath(argv[0]), std::cout, std::cerr};
    return command->run(*arguments, context);
}

} // namespace

int main(int argc, char** argv) {
    // A write past the file size limit then fails with EFBIG and is reported like a full disk,
    // instead of killing the process with a partial file in place.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "kivo: internal error: " << error.what() << "\n";
    } catch (...) {
        std::cerr << "kivo: internal error\n";
    }
    return kExitFailure;
}
