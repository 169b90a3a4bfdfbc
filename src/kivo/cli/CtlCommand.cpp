// `kivo ctl`: controls the running Kivo over its session-bus interface (io.kivo.Kivo at
// /io/kivo/Kivo): its windows, the test click, muting, why it is quiet, quitting, and every
// setting by its stored key, choices also by the names the settings window shows (in English or
// the user's language).
// Exit status 0 done, 1 no running Kivo (or it failed to answer), 2 bad usage, a key no setting
// has or a value the setting does not take, 3 a change that took effect but could not be saved,
// 4 a test click while no sound output runs.
#include "app/instance/KivoChangeWatcher.h"
#include "app/instance/KivoDBusAdaptor.h"
#include "app/instance/SettingWords.h"
#include "app/lifecycle/TerminationSignals.h"
#include "core/settings/SettingRules.h"
#include "kivo/cli/Command.h"
#include "settings_ui/Translation.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace kivo::cli {

namespace {

constexpr int kCallTimeoutMs = 5000;
// The change took effect in the running Kivo but could not be written to disk.
constexpr int kExitNotSaved = 3;
// The test click was asked for while no sound output runs: nothing was heard.
constexpr int kExitNoSound = 4;
// How long `quit` waits for Kivo to leave the bus once asked (it stops its input threads first).
constexpr int kQuitWaitMs = 10000;
const QString kNotRunningText = QStringLiteral("Kivo is not running");

struct Subcommand {
    std::string_view name;
    std::size_t operands;
    std::string_view usage;
    std::string_view help; // for `kivo ctl --help`
};

constexpr std::array<Subcommand, 12> kSubcommands{{
    {"open-settings", 0, "open-settings", "show the settings window"},
    {"open-about", 0, "open-about", "show the About window"},
    {"test-click", 0, "test-click", "play the test click (and its pulse, with haptics on)"},
    {"mute", 0, "mute", "switch sounds and haptics off"},
    {"unmute", 0, "unmute", "put back what mute switched off"},
    {"toggle-mute", 0, "toggle-mute", "mute or unmute, and print the new state"},
    {"get", 1, "get KEY", "print the value of the setting KEY"},
    {"set", 2, "set KEY VALUE", "set the setting KEY to VALUE"},
    {"list", 0, "list", "print every setting with its value"},
    {"watch", 0, "watch", "print every change of a setting until Kivo quits"},
    {"status", 0, "status", "print why Kivo is quiet now, one reason a line"},
    {"quit", 0, "quit", "end Kivo (the way out where no tray shows its menu)"},
}};

std::vector<ActionSpec> actionSpecs() {
    std::vector<ActionSpec> specs;
    specs.reserve(kSubcommands.size());
    for (const Subcommand& sub : kSubcommands) {
        specs.push_back({sub.usage, sub.help});
    }
    return specs;
}

std::string usageLine() {
    std::string text = "kivo ctl ";
    for (std::size_t i = 0; i < kSubcommands.size(); ++i) {
        text += (i == 0 ? "" : " | ") + std::string(kSubcommands[i].usage);
    }
    return text;
}

// A value from the bus as the settings hold it; nothing for a type no setting has.
std::string shownValue(const QVariant& value, bool listed, std::string_view key) {
    const auto converted = fromBusValue(value);
    if (!converted) {
        return value.toString().toStdString();
    }
    const auto id = settingForKey(key);
    return listed && id ? listedValue(*id, *converted) : plainValue(*converted);
}

// The setting `key` names, or nothing after the line saying it names none.
std::optional<SettingId> settingNamedBy(const std::string& key, const Context& context) {
    const auto id = settingForKey(key);
    if (!id) {
        context.err << "kivo ctl: no setting has the key " << quotedKey(key)
                    << " ('kivo ctl list' shows every key)\n";
    }
    return id;
}

class Controller {
public:
    Controller(QDBusConnection bus, const Context& context) : bus_(std::move(bus)), ctx_(context) {}

    // The reply, or nothing after the one line saying why and setting status().
    std::optional<QDBusMessage> call(const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QString::fromLatin1(kKivoBusName), QString::fromLatin1(kKivoObjectPath),
            QString::fromLatin1(kKivoInterface), method);
        message.setArguments(arguments);
        const QDBusMessage reply = bus_.call(message, QDBus::Block, kCallTimeoutMs);
        if (reply.type() != QDBusMessage::ErrorMessage) {
            return reply;
        }
        const QString name = reply.errorName();
        if (name == QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")) {
            ctx_.err << "kivo ctl: " << reply.errorMessage().toStdString() << "\n";
            status_ = kExitBadInput;
        } else if (name == QString::fromLatin1(kKivoErrorNotSaved)) {
            ctx_.err << "kivo ctl: " << reply.errorMessage().toStdString() << "\n";
            status_ = kExitNotSaved;
        } else if (name == QString::fromLatin1(kKivoErrorNoSound)) {
            ctx_.err << "kivo ctl: " << reply.errorMessage().toStdString() << "\n";
            status_ = kExitNoSound;
        } else if (name == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown") ||
                   name == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner")) {
            ctx_.err << "kivo ctl: " << kNotRunningText.toStdString() << "\n";
            status_ = kExitFailure;
        } else {
            ctx_.err << "kivo ctl: Kivo did not answer " << method.toStdString() << ": "
                     << reply.errorMessage().toStdString() << "\n";
            status_ = kExitFailure;
        }
        return std::nullopt;
    }

    // A property of Kivo's interface, or nothing after the line saying why.
    std::optional<QVariant> property(const QString& name) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QString::fromLatin1(kKivoBusName), QString::fromLatin1(kKivoObjectPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        message.setArguments({QString::fromLatin1(kKivoInterface), name});
        const QDBusMessage reply = bus_.call(message, QDBus::Block, kCallTimeoutMs);
        if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().isEmpty()) {
            ctx_.err << "kivo ctl: Kivo did not answer " << name.toStdString() << ": "
                     << reply.errorMessage().toStdString() << "\n";
            status_ = kExitFailure;
            return std::nullopt;
        }
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    std::optional<QVariant> get(const std::string& key) {
        const auto reply = call(QStringLiteral("Get"), {QString::fromStdString(key)});
        if (!reply || reply->arguments().isEmpty()) {
            return std::nullopt;
        }
        return reply->arguments().first().value<QDBusVariant>().variant();
    }

    int status() const { return status_; }

private:
    QDBusConnection bus_;
    const Context& ctx_;
    int status_ = kExitOk;
};

// Prints one line per setting assignment until Kivo leaves the bus (status 1) or a
// termination signal arrives (status 0).
int watch(const QDBusConnection& bus, const Context& context) {
    int status = kExitOk;
    KivoChangeWatcher watcher(bus, [&context](const QString& key, const QVariant& value) {
        context.out << key.toStdString() << ' ' << shownValue(value, false, key.toStdString())
                    << std::endl;
    });
    if (!watcher.listening()) {
        context.err << "kivo ctl: cannot listen to Kivo's changes: "
                    << bus.lastError().message().toStdString() << "\n";
        return kExitFailure;
    }
    QDBusServiceWatcher gone(QString::fromLatin1(kKivoBusName), bus,
                             QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&gone, &QDBusServiceWatcher::serviceUnregistered, &gone, [&] {
        context.err << "kivo ctl: Kivo is no longer running\n";
        status = kExitFailure;
        QCoreApplication::quit();
    });
    TerminationSignals stopOnSignal([](int) { QCoreApplication::quit(); });
    // Checked after the watchers exist, so a Kivo that quits in between is not missed.
    if (!bus.interface()->isServiceRegistered(QString::fromLatin1(kKivoBusName))) {
        context.err << "kivo ctl: " << kNotRunningText.toStdString() << "\n";
        return kExitFailure;
    }
    QCoreApplication::exec();
    return status;
}

// Asks Kivo to quit and returns once its name has left the bus: status 0 means it has ended.
int quit(const QDBusConnection& bus, const Context& context) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(kKivoBusName), QString::fromLatin1(kKivoObjectPath),
        QString::fromLatin1(kKivoInterface), QStringLiteral("Quit"));
    const QDBusMessage reply = bus.call(message, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QString name = reply.errorName();
        // A Kivo that ends before its reply goes out leaves no reply: its name going away
        // below says the rest.
        if (name == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown") ||
            name == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner")) {
            context.err << "kivo ctl: " << kNotRunningText.toStdString() << "\n";
            return kExitFailure;
        }
        if (name != QStringLiteral("org.freedesktop.DBus.Error.NoReply")) {
            context.err << "kivo ctl: Kivo did not answer Quit: "
                        << reply.errorMessage().toStdString() << "\n";
            return kExitFailure;
        }
    }
    QElapsedTimer waited;
    waited.start();
    while (bus.interface()->isServiceRegistered(QString::fromLatin1(kKivoBusName))) {
        if (waited.elapsed() > kQuitWaitMs) {
            context.err << "kivo ctl: Kivo was asked to quit but still runs after "
                        << kQuitWaitMs / 1000 << " s\n";
            return kExitFailure;
        }
        QThread::msleep(50);
    }
    return kExitOk;
}

int runCtl(const Arguments& arguments, const Context& context) {
    const auto& words = arguments.positional();
    const auto* sub = std::find_if(kSubcommands.begin(), kSubcommands.end(),
                                   [&](const Subcommand& s) { return s.name == words.front(); });
    if (sub == kSubcommands.end()) {
        context.err << "kivo ctl: unknown command '" << words.front() << "' (usage: " << usageLine()
                    << ")\n";
        return kExitBadInput;
    }
    if (words.size() - 1 != sub->operands) {
        context.err << "kivo ctl: usage: kivo ctl " << sub->usage << "\n";
        return kExitBadInput;
    }
    // A key no setting has is bad usage, found before looking for Kivo.
    std::optional<SettingId> setting;
    if (sub->name == "get" || sub->name == "set") {
        setting = settingNamedBy(words[1], context);
        if (!setting) {
            return kExitBadInput;
        }
    }
    int argc = 1;
    char name[] = "kivo";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    installKivoTranslation(); // the choices' shown names in the user's language
    // Once the command has said what it had to, Qt's teardown says nothing: its bus thread may
    // still be decoding the bus's greeting (NameAcquired) while the process destroys the type
    // registry, and printed "invalid type" warnings after ctl's last line in a few runs in a
    // hundred. Declared after the application object, so it is silenced before that goes.
    struct QuietTeardown {
        ~QuietTeardown() {
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        }
    } quietTeardown;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        context.err << "kivo ctl: " << kNotRunningText.toStdString()
                    << " (there is no session bus to find it on)\n";
        return kExitFailure;
    }
    if (sub->name == "watch") {
        return watch(bus, context);
    }
    if (!bus.interface()->isServiceRegistered(QString::fromLatin1(kKivoBusName))) {
        context.err << "kivo ctl: " << kNotRunningText.toStdString() << "\n";
        return kExitFailure;
    }
    if (sub->name == "quit") {
        return quit(bus, context);
    }
    Controller kivo(bus, context);
    const std::string_view command = sub->name;
    if (command == "open-settings" || command == "open-about" || command == "test-click" ||
        command == "mute" || command == "unmute") {
        const QString method = command == "open-settings" ? QStringLiteral("OpenSettings")
                               : command == "open-about"  ? QStringLiteral("OpenAbout")
                               : command == "test-click"  ? QStringLiteral("PlayTestClick")
                                                          : QStringLiteral("SetMuted");
        const QVariantList args =
            method == QStringLiteral("SetMuted") ? QVariantList{command == "mute"} : QVariantList{};
        return kivo.call(method, args) ? kExitOk : kivo.status();
    }
    if (command == "toggle-mute") {
        const auto reply = kivo.call(QStringLiteral("ToggleMuted"));
        if (!reply) {
            return kivo.status();
        }
        const bool muted = !reply->arguments().isEmpty() && reply->arguments().first().toBool();
        context.out << (muted ? "muted" : "unmuted") << std::endl;
        return kExitOk;
    }
    if (command == "status") {
        // No sound output first, then why Kivo is quiet, one line per reason as the menu shows
        // it; nothing when it plays and is not quiet.
        const auto outage = kivo.property(QStringLiteral("SoundOutage"));
        if (!outage) {
            return kivo.status();
        }
        if (!outage->toString().isEmpty()) {
            context.out << outage->toString().toStdString() << "\n";
        }
        const auto reasons = kivo.property(QStringLiteral("QuietReasons"));
        if (!reasons) {
            return kivo.status();
        }
        for (const QString& line : reasons->toStringList()) {
            context.out << line.toStdString() << "\n";
        }
        context.out.flush();
        return kExitOk;
    }
    if (command == "get") {
        const auto value = kivo.get(words[1]);
        if (!value) {
            return kivo.status();
        }
        context.out << shownValue(*value, false, words[1]) << std::endl;
        return kExitOk;
    }
    if (command == "set") {
        const Result<SettingValue> parsed = parseSettingWords(*setting, words[2]);
        if (!parsed) {
            context.err << "kivo ctl: " << parsed.error() << "\n";
            return kExitBadInput;
        }
        const auto reply = kivo.call(QStringLiteral("Set"),
                                     {QString::fromStdString(words[1]),
                                      QVariant::fromValue(QDBusVariant(toBusValue(*parsed)))});
        return reply ? kExitOk : kivo.status();
    }
    // list: every key with its value, one per line.
    const auto keys = kivo.call(QStringLiteral("Keys"));
    if (!keys) {
        return kivo.status();
    }
    for (const QString& key : keys->arguments().value(0).toStringList()) {
        const auto value = kivo.get(key.toStdString());
        if (!value) {
            return kivo.status();
        }
        context.out << key.toStdString() << ' ' << shownValue(*value, true, key.toStdString())
                    << "\n";
    }
    context.out.flush();
    return kExitOk;
}

const CommandRegistration registration{{
    "ctl",
    "ACTION [KEY [VALUE]]",
    "control the running Kivo: its windows, the test click, muting, settings, why it is quiet, "
    "quit",
    1,
    3,
    {
        {"--help", "", "describe this command"},
    },
    runCtl,
    "KEY is a setting's stored key ('kivo ctl list' shows each with its value). A choice takes "
    "the name the settings window shows (any case, in English or your language) or its stored "
    "value: 'set voice deep' is 'set voice Wub'.\n"
    "'status' prints why Kivo is quiet now, one line per reason as the tray menu shows it "
    "('Quiet — screen locked'), after a line saying so while no sound output runs, and nothing "
    "when it plays and is not quiet.\n"
    "Exit status: 0 done; 1 Kivo is not running; 2 bad usage, a key no setting has or a value "
    "the setting does not take (nothing changed); 3 the change took effect but could not be "
    "saved to the settings file (it holds until Kivo quits); 4 test-click while no sound output "
    "runs (the sound server does not answer; nothing was heard).",
    actionSpecs(),
}};

} // namespace

} // namespace kivo::cli
