// `kivo ctl`: controls the running Kivo over its session-bus interface (io.kivo.Kivo at
// /io/kivo/Kivo): its windows, the test click, muting, and the 25 settings and the two stored
// beside them (typingPack, spatialSound) by their stored keys. Exit status 0 done, 1 no running
// Kivo (or it failed to answer), 2 bad usage or a value the settings refuse.
#include "app/instance/KivoChangeWatcher.h"
#include "app/instance/KivoDBusAdaptor.h"
#include "app/lifecycle/TerminationSignals.h"
#include "kivo/cli/Command.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string>

namespace kivo::cli {

namespace {

constexpr int kCallTimeoutMs = 5000;
const QString kNotRunningText = QStringLiteral("Kivo is not running");

struct Subcommand {
    std::string_view name;
    std::size_t operands;
    std::string_view usage;
};

constexpr std::array<Subcommand, 10> kSubcommands{{
    {"open-settings", 0, "open-settings"},
    {"open-about", 0, "open-about"},
    {"test-click", 0, "test-click"},
    {"mute", 0, "mute"},
    {"unmute", 0, "unmute"},
    {"toggle-mute", 0, "toggle-mute"},
    {"get", 1, "get KEY"},
    {"set", 2, "set KEY VALUE"},
    {"list", 0, "list"},
    {"watch", 0, "watch"},
}};

std::string usageLine() {
    std::string text = "kivo ctl ";
    for (std::size_t i = 0; i < kSubcommands.size(); ++i) {
        text += (i == 0 ? "" : " | ") + std::string(kSubcommands[i].usage);
    }
    return text;
}

// A setting's value as text: true/false, the shortest number that reads back the same, the
// pattern's integer, or the name as it is.
std::string valueText(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::Double: {
        std::array<char, 32> text{};
        auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value.toDouble());
        return error == std::errc() ? std::string(text.data(), end) : "?";
    }
    default:
        return value.toString().toStdString();
    }
}

// VALUE typed like the setting's current value; no value when it does not read as one.
std::optional<QVariant> parseLike(const QVariant& current, const std::string& text) {
    switch (current.metaType().id()) {
    case QMetaType::Bool:
        if (text == "true" || text == "on" || text == "yes" || text == "1") {
            return QVariant(true);
        }
        if (text == "false" || text == "off" || text == "no" || text == "0") {
            return QVariant(false);
        }
        return std::nullopt;
    case QMetaType::Double: {
        double number = 0.0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) {
            return std::nullopt;
        }
        return QVariant(number);
    }
    case QMetaType::Int: {
        int number = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || end != text.data() + text.size()) {
            return std::nullopt;
        }
        return QVariant(number);
    }
    default:
        return QVariant(QString::fromStdString(text));
    }
}

std::string_view kindOf(const QVariant& current) {
    switch (current.metaType().id()) {
    case QMetaType::Bool:
        return "true or false";
    case QMetaType::Double:
        return "a number";
    case QMetaType::Int:
        return "an integer";
    default:
        return "a name";
    }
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
        context.out << key.toStdString() << ' ' << valueText(value) << std::endl;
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
    int argc = 1;
    char name[] = "kivo";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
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
    if (command == "get") {
        const auto value = kivo.get(words[1]);
        if (!value) {
            return kivo.status();
        }
        context.out << valueText(*value) << std::endl;
        return kExitOk;
    }
    if (command == "set") {
        const auto current = kivo.get(words[1]);
        if (!current) {
            return kivo.status();
        }
        const auto value = parseLike(*current, words[2]);
        if (!value) {
            context.err << "kivo ctl: '" << words[1] << "' takes " << kindOf(*current) << ", not '"
                        << words[2] << "'\n";
            return kExitBadInput;
        }
        const auto reply =
            kivo.call(QStringLiteral("Set"), {QString::fromStdString(words[1]),
                                              QVariant::fromValue(QDBusVariant(*value))});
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
        context.out << key.toStdString() << ' ' << valueText(*value) << "\n";
    }
    context.out.flush();
    return kExitOk;
}

const CommandRegistration registration{{
    "ctl",
    "COMMAND [KEY [VALUE]]",
    "control the running Kivo: open-settings, open-about, test-click, mute, unmute, "
    "toggle-mute, get KEY, set KEY VALUE, list, watch",
    1,
    3,
    {
        {"--help", "", "describe this command"},
    },
    runCtl,
}};

} // namespace

} // namespace kivo::cli
