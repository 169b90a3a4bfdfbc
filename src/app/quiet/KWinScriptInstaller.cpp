#include "app/quiet/KWinScriptInstaller.h"

#include "core/util/MainThread.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cstdlib>
#include <random>
#include <system_error>
#include <utility>

namespace kivo {
namespace {

namespace fs = std::filesystem;

const char* const kKWinService = "org.kde.KWin";

std::string errorText(const std::error_code& error) {
    return error.message();
}

// A name beside the target that no other install uses at the same time.
fs::path besideTarget(const fs::path& target, const char* what) {
    std::random_device entropy;
    return target.parent_path() /
           ("." + target.filename().string() + "." + what + "-" + std::to_string(entropy()));
}

// Copies `source` to `target` through a temporary folder beside it, so that `target` is either
// the old folder or the whole new one. An old folder is moved aside and removed afterwards.
Result<void> copyFolderInPlace(const fs::path& source, const fs::path& target) {
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error) {
        return fail(target.parent_path().string() + " cannot be made: " + errorText(error));
    }
    const fs::path temporary = besideTarget(target, "new");
    fs::copy(source, temporary, fs::copy_options::recursive, error);
    if (error) {
        std::error_code ignored;
        fs::remove_all(temporary, ignored);
        return fail(source.string() + " cannot be copied to " + target.parent_path().string() +
                    ": " + errorText(error));
    }
    fs::path old;
    if (fs::exists(fs::symlink_status(target))) {
        old = besideTarget(target, "old");
        fs::rename(target, old, error);
        if (error) {
            std::error_code ignored;
            fs::remove_all(temporary, ignored);
            return fail(target.string() + " cannot be replaced: " + errorText(error));
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove_all(temporary, ignored);
        if (!old.empty()) {
            fs::rename(old, target, ignored);
        }
        return fail(target.string() + " cannot be written: " + errorText(error));
    }
    if (!old.empty()) {
        std::error_code ignored;
        fs::remove_all(old, ignored);
    }
    return {};
}

} // namespace

fs::path userDataHome() {
    const char* given = std::getenv("XDG_DATA_HOME");
    if (given != nullptr && fs::path(given).is_absolute()) {
        return given;
    }
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : QDir::homePath().toStdString()) / ".local" / "share";
}

KWinScriptInstall installKWinScript(const fs::path& source, const fs::path& dataHome,
                                    const KWinScriptPorts& ports) {
    using Outcome = KWinScriptInstall::Outcome;
    std::error_code error;
    if (!fs::is_regular_file(source / "metadata.json", error) ||
        !fs::is_regular_file(source / "contents" / "code" / "main.js", error)) {
        return {Outcome::noScript, source.string() + " holds no KWin script"};
    }
    const fs::path target = dataHome / "kwin" / "scripts" / kKWinScriptName;
    if (const Result<void> copied = copyFolderInPlace(source, target); !copied) {
        return {Outcome::copyFailed, copied.error()};
    }

    // For later sessions: KWin starts the scripts that kwinrc turns on.
    std::string notKept;
    const std::string writer = ports.findProgram("kwriteconfig5");
    if (writer.empty()) {
        notKept = "kwriteconfig5 is not installed, so kwinrc was not changed";
    } else {
        const std::optional<int> exit =
            ports.run(writer, {"--file", "kwinrc", "--group", "Plugins", "--key",
                               std::string(kKWinScriptName) + "Enabled", "--type", "bool", "true"});
        if (!exit) {
            notKept = "kwriteconfig5 could not be run, so kwinrc was not changed";
        } else if (*exit != 0) {
            notKept = "kwriteconfig5 failed (exit code " + std::to_string(*exit) +
                      "), so kwinrc was not changed";
        }
    }

    const fs::path mainFile = target / "contents" / "code" / "main.js";
    if (const Result<void> running = ports.loadAndRun(mainFile.string()); !running) {
        return {Outcome::kwinNotAnswering,
                running.error() + (notKept.empty() ? "" : "; " + notKept)};
    }
    if (!notKept.empty()) {
        return {Outcome::runningNotKept, notKept};
    }
    return {Outcome::running, {}};
}

KWinScriptPorts systemKWinScriptPorts() {
    KWinScriptPorts ports;
    ports.findProgram = [](const std::string& name) {
        return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
    };
    ports.run = [](const std::string& program,
                   const std::vector<std::string>& arguments) -> std::optional<int> {
        QStringList list;
        for (const std::string& argument : arguments) {
            list << QString::fromStdString(argument);
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QString::fromStdString(program), list);
        if (!process.waitForStarted() || !process.waitForFinished() ||
            process.exitStatus() != QProcess::NormalExit) {
            return std::nullopt;
        }
        return process.exitCode();
    };
    ports.loadAndRun = [](const std::string& mainFile) -> Result<void> {
        assertMainThread();
        const QDBusConnection bus = QDBusConnection::sessionBus();
        const QString service = QString::fromLatin1(kKWinService);
        const QString plugin = QString::fromLatin1(kKWinScriptName);
        QDBusInterface scripting(service, QStringLiteral("/Scripting"),
                                 QStringLiteral("org.kde.kwin.Scripting"), bus);
        // A script loaded before (an earlier click) keeps its name: it is unloaded first, so
        // that the copy just installed is the one that runs.
        const QDBusReply<bool> loaded = scripting.call(QStringLiteral("isScriptLoaded"), plugin);
        if (!loaded.isValid()) {
            return fail("KWin does not answer on the session bus (" +
                        loaded.error().message().toStdString() + ")");
        }
        if (loaded.value()) {
            scripting.call(QStringLiteral("unloadScript"), plugin);
        }
        const QDBusReply<int> id =
            scripting.call(QStringLiteral("loadScript"), QString::fromStdString(mainFile), plugin);
        if (!id.isValid()) {
            return fail("KWin did not load the script (" + id.error().message().toStdString() +
                        ")");
        }
        if (id.value() < 0) {
            return fail("KWin did not load the script (it answered " + std::to_string(id.value()) +
                        ")");
        }
        QDBusInterface script(service, QStringLiteral("/%1").arg(id.value()),
                              QStringLiteral("org.kde.kwin.Script"), bus);
        const QDBusReply<void> ran = script.call(QStringLiteral("run"));
        if (!ran.isValid()) {
            return fail("KWin did not run the script (" + ran.error().message().toStdString() +
                        ")");
        }
        return {};
    };
    return ports;
}

} // namespace kivo
