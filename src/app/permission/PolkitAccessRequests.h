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

// The two input grants through polkit: each request runs
// `pkexec --disable-internal-agent <helper> pointer|keyboard` as a child process (argv only, no
// shell) and logs its outcome in one line when it ends, naming the cause pkexec reported
// (AccessOutcome.h); the "settings" openers show the input-access help page at its section and
// report a page that could not be shown. pkexec's own text agent is disabled: Kivo has no
// terminal to ask on (or, started from one, must not ask there), so without a desktop agent the
// request ends at once with "no authentication agent".
//
// A request of a kind already running is not started again (the first prompt is still on
// screen); the two kinds are independent. The gate's next check sees a grant take effect; the
// outcome observer and `requestFinished` tell the caller at once.
//
// Threads: main thread only; nothing blocks (QProcess signals arrive on the event loop).
class PolkitAccessRequests final : public QObject, public AccessRequests {
    Q_OBJECT

public:
    using Grant = AccessGrant;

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
    void setOutcomeObserver(OutcomeObserver observer) override;

    bool isRunning(Grant grant) const;

Q_SIGNALS:
    // A request ended; `granted` when the helper installed the rule.
    void requestFinished(kivo::AccessGrant grant, bool granted);

private:
    void request(Grant grant);
    void finish(Grant grant, AccessOutcome outcome, const std::string& detail);
    void tell(const AccessResult& result) const;
    void openHelpPage(Grant grant);

    LogSink& log_;
    Paths paths_;
    UrlOpener opener_;
    OutcomeObserver observer_;
    std::array<QProcess*, 2> running_{};
};

} // namespace kivo
