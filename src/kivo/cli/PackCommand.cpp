// `kivo pack ACTION ...`: the keyboard sound packs in $XDG_DATA_HOME/kivo/packs, in any of their
// formats. Each action is one row of kActions (its words, its help and its function), so a new
// action is a new row. Exit status 0 done (broken parts that leave a pack playable are warned
// about, one line each, with their count), 1 could not do the work (a path that cannot be read,
// no such pack, a folder that cannot be written), 2 bad usage or a refused pack, 128 + the
// signal's number for an import or a check a signal stopped (nothing is left of it).
#include "kivo/cli/Command.h"
#include "kivo/cli/StopSignals.h"
#include "platform/linux/packs/PackStore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

namespace kivo::cli {

namespace {

std::string keysSummary(const CheckedPack& pack) {
    std::ostringstream text;
    text << formatLabel(pack.model.info) << " pack, " << pack.keysMapped
         << (pack.keysMapped == 1 ? " key" : " keys");
    if (hasReleaseSounds(pack.model)) {
        text << ", release sounds";
    }
    if (!pack.keysUnmatched.empty()) {
        text << "; keys without a key here, ignored:";
        for (const std::string& name : pack.keysUnmatched) {
            text << ' ' << name;
        }
    }
    return text.str();
}

std::string displayName(const CheckedPack& pack, const std::string& fallback) {
    return pack.model.info.name.empty() ? fallback : pack.model.info.name;
}

// How loud the presses measured and what playing does about it, in one line; nothing for a
// pack with nothing to measure.
void printLevel(const CheckedPack& pack, std::ostream& out) {
    const PackLevel& level = pack.level;
    if (!level.pressLoudness) {
        return;
    }
    char measured[32];
    std::snprintf(measured, sizeof measured, "%.1f", *level.pressLoudness);
    char gain[32];
    std::snprintf(gain, sizeof gain, "%.1f", std::fabs(level.gainDb));
    out << "kivo pack: its key presses measure " << measured << " LUFS; ";
    if (std::fabs(level.gainDb) < 0.05) {
        out << "played as recorded, as loud as the built-in sounds\n";
    } else {
        out << "played " << gain << " dB " << (level.gainDb < 0.0 ? "quieter" : "louder")
            << " to match the built-in sounds\n";
    }
}

// One line per broken part, then their count; nothing for a pack without any. A pack whose
// files clip is told once.
void printWarnings(const CheckedPack& pack, std::ostream& err) {
    if (const std::size_t clipped = pack.level.clippedFiles; clipped > 0) {
        err << "kivo pack: note: " << clipped
            << (clipped == 1 ? " sound file clips" : " sound files clip")
            << " (cut flat at full scale); the pack is never played louder than recorded\n";
    }
    for (const std::string& line : pack.warnings) {
        err << "kivo pack: warning: " << line << "\n";
    }
    if (!pack.warnings.empty()) {
        const std::size_t count = pack.warnings.size();
        err << "kivo pack: " << count << (count == 1 ? " problem" : " problems")
            << "; what it left without a sound plays the pack's default instead\n";
    }
}

// What one action is handed: its operand (empty for one without), the parsed arguments, and
// where it writes.
struct PackRequest {
    const std::string& operand;
    const Arguments& arguments;
    const Context& context;
};

// A path that is missing or unreadable: status 1, as for every file the commands cannot read.
bool sourceReadable(const PackRequest& request) {
    if (const auto source = resolvePackSource(request.operand); !source) {
        request.context.err << "kivo pack: " << source.error() << "\n";
        return false;
    }
    return true;
}

// The status of an import or check that did not succeed: stopped by a signal, or refused.
int refusedOrStopped(const PackRequest& request, const StopSignals& stopSignals,
                     const std::string& reason, const char* unfinished) {
    if (const int signal = stopSignals.received(); signal != 0) {
        request.context.err << "kivo pack: stopped by " << StopSignals::name(signal) << "; "
                            << unfinished << "\n";
        return exitStatusForSignal(signal);
    }
    request.context.err << "kivo pack: refused: " << reason << "\n";
    return kExitBadInput;
}

int checkPack(const PackRequest& request) {
    StopSignals stopSignals;
    if (!sourceReadable(request)) {
        return kExitFailure;
    }
    const auto checked = PackStore::check(
        request.operand, request.arguments.has("--strict") ? PackCheck::strict : PackCheck::lenient,
        [&stopSignals] { return stopSignals.received() != 0; });
    if (!checked) {
        return refusedOrStopped(request, stopSignals, checked.error(), "nothing was checked");
    }
    printWarnings(*checked, request.context.err);
    request.context.out << "kivo pack: \"" << displayName(*checked, request.operand)
                        << "\" is a usable " << keysSummary(*checked) << "\n";
    printLevel(*checked, request.context.out);
    return kExitOk;
}

// The packs folder, or why there is none.
std::optional<PackStore> openStore(const PackRequest& request) {
    PackStore store(defaultPacksDirectory());
    if (store.packsDir().empty()) {
        request.context.err
            << "kivo pack: neither XDG_DATA_HOME nor HOME names a folder for the packs\n";
        return std::nullopt;
    }
    return store;
}

int importPack(const PackRequest& request) {
    // Taken before anything is read: a signal now stops the import between files, and the
    // staging folder goes with it.
    StopSignals stopSignals;
    if (!sourceReadable(request)) {
        return kExitFailure;
    }
    auto store = openStore(request);
    if (!store) {
        return kExitFailure;
    }
    ImportOptions options;
    options.id = request.arguments.value("--as").value_or("");
    options.stopRequested = [&stopSignals] { return stopSignals.received() != 0; };
    const auto imported = store->importPack(request.operand, options);
    if (!imported) {
        return refusedOrStopped(request, stopSignals, imported.error(), "nothing was imported");
    }
    const ImportedPack& done = *imported;
    printWarnings(done.pack, request.context.err);
    auto& out = request.context.out;
    out << "kivo pack: " << (done.replaced ? "replaced" : "imported") << " \""
        << displayName(done.pack, done.id) << "\" as " << done.id << " (" << keysSummary(done.pack)
        << ")\n";
    printLevel(done.pack, out);
    out << "To play it, choose it in the Typing tab of Kivo's settings, or run:\n"
        << "    kivo ctl set typingPack " << done.id << "\n";
    return kExitOk;
}

int listPacks(const PackRequest& request) {
    auto store = openStore(request);
    if (!store) {
        return kExitFailure;
    }
    // id, name, format, author, licence: tab-separated, empty where the pack says nothing.
    auto& out = request.context.out;
    for (const ListedPack& pack : store->list()) {
        out << pack.id << '\t' << pack.name;
        if (!pack.problem.empty()) {
            out << "\t(unusable: " << pack.problem << ")";
        } else {
            out << '\t' << formatLabel(pack.info) << '\t' << pack.info.author << '\t'
                << pack.info.license;
        }
        out << "\n";
    }
    return kExitOk;
}

int removePack(const PackRequest& request) {
    auto store = openStore(request);
    if (!store) {
        return kExitFailure;
    }
    if (const auto removed = store->remove(request.operand); !removed) {
        request.context.err << "kivo pack: " << removed.error() << "\n";
        return kExitFailure;
    }
    request.context.out << "kivo pack: removed \"" << request.operand << "\"\n";
    return kExitOk;
}

struct PackAction {
    ActionSpec spec;
    std::string_view word;   // the action's name on the command line
    bool takesOperand;       // PATH or ID
    std::string_view option; // the one option it takes besides --help, if any
    int (*run)(const PackRequest& request);
};

const std::array<PackAction, 4> kActions{{
    {{"import PATH [--as ID]",
      "import the pack at PATH: a pack folder, its config.json or profile.yaml, or a .zip "
      "holding one; under ID instead of the pack's own id with --as (a pack of that id is "
      "replaced)"},
     "import",
     true,
     "--as",
     importPack},
    {{"list", "the imported packs, one per line: id, name, format, author, licence (or why a "
              "pack is unusable)"},
     "list",
     false,
     "",
     listPacks},
    {{"check [--strict] PATH",
      "check the pack at PATH as an import would, without importing it; --strict refuses a "
      "pack with any broken part"},
     "check",
     true,
     "--strict",
     checkPack},
    {{"remove ID", "remove the imported pack ID"}, "remove", true, "", removePack},
}};

int runPack(const Arguments& arguments, const Context& context) {
    const auto& words = arguments.positional();
    const auto action = std::find_if(kActions.begin(), kActions.end(),
                                     [&](const PackAction& a) { return a.word == words.front(); });
    const bool foreignOption =
        action != kActions.end() &&
        std::any_of(kActions.begin(), kActions.end(), [&](const auto& a) {
            return !a.option.empty() && a.option != action->option && arguments.has(a.option);
        });
    if (action == kActions.end() || words.size() != (action->takesOperand ? 2U : 1U) ||
        foreignOption) {
        context.err << "kivo pack: usage: kivo pack import PATH [--as ID] | list | "
                       "check [--strict] PATH | remove ID (see 'kivo pack --help')\n";
        return kExitBadInput;
    }
    static const std::string kNoOperand;
    return action->run({action->takesOperand ? words[1] : kNoOperand, arguments, context});
}

std::vector<ActionSpec> actionSpecs() {
    std::vector<ActionSpec> specs;
    specs.reserve(kActions.size());
    for (const PackAction& action : kActions) {
        specs.push_back(action.spec);
    }
    return specs;
}

const CommandRegistration registration{{
    "pack",
    "import PATH | list | check PATH | remove ID",
    "keyboard sound packs: import, list, check, remove",
    1,
    2,
    {
        {"--as", "ID", "(import) the id to import the pack under"},
        {"--strict", "", "(check) refuse a pack with any broken part instead of warning"},
        {"--help", "", "describe this command"},
    },
    runPack,
    "A pack is a folder, or a .zip holding one, in one of these formats:\n"
    "  config.json with \"defines\" (PC scan codes, v1 and v2: \"-up\" release sounds,\n"
    "    {1-5} file ranges), config.json with \"definitions\" (KeyboardEvent.code names,\n"
    "    timing segments), profile.yaml (sources and key groups), or WAV files named by\n"
    "    scan code: 1e-1.wav (press of A), 1e-0.wav (its release).\n"
    "A missing file or a slice past its sound's end is a warning: the keys it leaves\n"
    "without a sound play the pack's default. check --strict refuses such a pack.\n"
    "Packs live in $XDG_DATA_HOME/kivo/packs (~/.local/share/kivo/packs), one folder per\n"
    "id; the Typing tab of Kivo's settings imports and removes them too.",
    actionSpecs(),
}};

} // namespace

} // namespace kivo::cli
