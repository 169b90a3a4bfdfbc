// `kivo pack import PATH | list | check PATH | remove ID`: the keyboard sound packs in
// $XDG_DATA_HOME/kivo/packs. Exit status 0 done, 1 could not do the work (no such pack, a
// folder that cannot be written), 2 bad usage or a refused pack.
#include "kivo/cli/Command.h"
#include "platform/linux/packs/PackStore.h"

#include <ostream>
#include <sstream>

namespace kivo::cli {

namespace {

std::string keysSummary(const CheckedPack& pack) {
    std::ostringstream text;
    text << toString(pack.config.layout) << " pack, version " << pack.config.version << ", "
         << pack.keysMapped << (pack.keysMapped == 1 ? " key" : " keys");
    if (!pack.keysUnmatched.empty()) {
        text << "; key codes without a key here, ignored:";
        for (const std::uint32_t code : pack.keysUnmatched) {
            text << ' ' << code;
        }
    }
    return text.str();
}

std::string displayName(const CheckedPack& pack, const std::string& fallback) {
    return pack.config.name.empty() ? fallback : pack.config.name;
}

int runPack(const Arguments& arguments, const Context& context) {
    const auto& words = arguments.positional();
    const std::string& action = words.front();
    const bool wantsOperand = action == "import" || action == "check" || action == "remove";
    if ((action != "list" && !wantsOperand) || words.size() != (wantsOperand ? 2U : 1U)) {
        context.err << "kivo pack: usage: kivo pack import PATH | list | check PATH | remove ID\n";
        return kExitBadInput;
    }
    if (action == "check") {
        const auto checked = PackStore::check(words[1]);
        if (!checked) {
            context.err << "kivo pack: refused: " << checked.error() << "\n";
            return kExitBadInput;
        }
        const CheckedPack& pack = *checked;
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
        for (const ListedPack& pack : store.list()) {
            context.out << pack.id << '\t' << pack.name;
            if (!pack.problem.empty()) {
                context.out << "\t(unusable: " << pack.problem << ")";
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
    context.out << "kivo pack: " << (done.replaced ? "replaced" : "imported") << " \""
                << displayName(done.pack, done.id) << "\" as " << done.id << " ("
                << keysSummary(done.pack) << ")\n";
    return kExitOk;
}

const CommandRegistration registration{{
    "pack",
    "import PATH | list | check PATH | remove ID",
    "keyboard sound packs: import a pack folder or .zip, list, check without importing, remove",
    1,
    2,
    {
        {"--help", "", "describe this command"},
    },
    runPack,
    {},
}};

} // namespace

} // namespace kivo::cli
