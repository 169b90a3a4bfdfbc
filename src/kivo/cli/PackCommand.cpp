// `kivo pack import PATH | list | check [--strict] PATH | remove ID`: the keyboard sound packs
// in $XDG_DATA_HOME/kivo/packs, in any of their formats. Exit status 0 done (broken parts that
// leave a pack playable are warned about, one line each, with their count), 1 could not do the
// work (no such pack, a folder that cannot be written), 2 bad usage or a refused pack.
#include "kivo/cli/Command.h"
#include "platform/linux/packs/PackStore.h"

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

// One line per broken part, then their count; nothing for a pack without any.
void printWarnings(const CheckedPack& pack, std::ostream& err) {
    for (const std::string& line : pack.warnings) {
        err << "kivo pack: warning: " << line << "\n";
    }
    if (!pack.warnings.empty()) {
        const std::size_t count = pack.warnings.size();
        err << "kivo pack: " << count << (count == 1 ? " problem" : " problems")
            << "; what it left without a sound plays the pack's default instead\n";
    }
}

int runPack(const Arguments& arguments, const Context& context) {
    const auto& words = arguments.positional();
    const std::string& action = words.front();
    const bool wantsOperand = action == "import" || action == "check" || action == "remove";
    const bool strict = arguments.has("--strict");
    if ((action != "list" && !wantsOperand) || words.size() != (wantsOperand ? 2U : 1U) ||
        (strict && action != "check")) {
        context.err << "kivo pack: usage: kivo pack import PATH | list | check [--strict] PATH | "
                       "remove ID\n";
        return kExitBadInput;
    }
    if (action == "check") {
        const auto checked =
            PackStore::check(words[1], strict ? PackCheck::strict : PackCheck::lenient);
        if (!checked) {
            context.err << "kivo pack: refused: " << checked.error() << "\n";
            return kExitBadInput;
        }
        const CheckedPack& pack = *checked;
        printWarnings(pack, context.err);
        context.out << "kivo pack: \"" << displayName(pack, words[1]) << "\" is a usable "
                    << keysSummary(pack) << "\n";
        return kExitOk;
    }

    PackStore store(defaultPacksDirectory());
    if (store.packsDir().empty()) {
        context.err << "kivo pack: neither XDG_DATA_HOME nor HOME names a folder for the packs\n";
        return kExitFailure;
    }
    if (action == "list") {
        // id, name, format, author, licence: tab-separated, empty where the pack says nothing.
        for (const ListedPack& pack : store.list()) {
            context.out << pack.id << '\t' << pack.name;
            if (!pack.problem.empty()) {
                context.out << "\t(unusable: " << pack.problem << ")";
            } else {
                context.out << '\t' << formatLabel(pack.info) << '\t' << pack.info.author << '\t'
                            << pack.info.license;
            }
            context.out << "\n";
        }
        return kExitOk;
    }
    if (action == "remove") {
        if (const auto removed = store.remove(words[1]); !removed) {
            context.err << "kivo pack: " << removed.error() << "\n";
            return kExitFailure;
        }
        context.out << "kivo pack: removed \"" << words[1] << "\"\n";
        return kExitOk;
    }
    const auto imported = store.importPack(words[1]);
    if (!imported) {
        context.err << "kivo pack: refused: " << imported.error() << "\n";
        return kExitBadInput;
    }
    const ImportedPack& done = *imported;
    printWarnings(done.pack, context.err);
    context.out << "kivo pack: " << (done.replaced ? "replaced" : "imported") << " \""
                << displayName(done.pack, done.id) << "\" as " << done.id << " ("
                << keysSummary(done.pack) << ")\n";
    return kExitOk;
}

const CommandRegistration registration{{
    "pack",
    "import PATH | list | check [--strict] PATH | remove ID",
    "keyboard sound packs: import a pack folder or .zip, list, check without importing, remove",
    1,
    2,
    {
        {"--strict", "", "check: refuse a pack with any broken part instead of warning"},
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
    "list prints id, name, format, author and licence, separated by tabs.",
}};

} // namespace

} // namespace kivo::cli
