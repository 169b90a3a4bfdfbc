#pragma once

#include "app/permission/AccessRequests.h"
#include "core/ports/LogSink.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <array>
#include <functional>

class QProcess;

namespace kivo {

// The two input grants through polkit: each request runs `pkexec <helper> pointer|keyboard` as
// a child process (argv only, no shell) and logs its outcome in one line when it ends; the
// "settings" openers show the input-access help page at its section.
//
// A request of a kind already running is not started again (the first prompt is still on
// screen); the two kinds are independent. Outcomes are seen by the permission gate's next check,
// as for the system prompts these stand for; `requestFinished` also tells the caller at once.
//
// Threads: main thread only; nothing blocks (QProcess signals arrive on the event loop).
class PolkitAccessRequests final : public QObject, public AccessRequests {
    Q_OBJECT

public:
    enum class Grant { pointer, keyboard };

    // Opens a URL (QDesktopServices::openUrl in the application); false when nothing opened it.
    using UrlOpener = std::function<bool(const QUrl&)>;

    struct Paths {
        QString pkexec;   // the absolute path of pkexec
        QString helper;   // the absolute path of kivo-input-access
        QString helpPage; // the absolute path of input-access.html
    };

    // /usr/bin/pkexec, and the helper and the page found from this executable's directory.
    static Paths defaultPaths();
    // The helper for an executable in `executableDir`: <dir>/../libexec/kivo/kivo-input-access
    // (or wherever the install's libexecdir is relative to bin/) when it exists, else the build
    // tree's helper when that exists, else the installed path.
    static QString helperPathFor(const QString& executableDir);
    // <dir>/../share/kivo/help/input-access.html when it exists, else the source tree's page.
    static QString helpPagePathFor(const QString& executableDir);

    // An empty `opener` means QDesktopServices::openUrl.
    PolkitAccessRequests(LogSink& log, Paths paths, UrlOpener opener = {},
                         QObject* parent = nullptr);
    ~PolkitAccessRequests() override;

    void requestPointerAccess() override;
    void requestKeyboardAccess() override;
    void openAccessibilitySettings() override;
    void openInputMonitoringSettings() override;

    bool isRunning(Grant grant) const;

Q_SIGNALS:
    // A request ended; `granted` when the helper installed the rule.
    void requestFinished(kivo::PolkitAccessRequests::Grant grant, bool granted);

private:
    void request(Grant grant);
    void finish(Grant grant, const QString& outcome, bool granted);
    void openHelpPage(const char* section);

    LogSink& log_;
    Paths paths_;
    UrlOpener opener_;
    std::array<QProcess*, 2> running_{};
};

} // namespace kivo
