#include "app/permission/PolkitAccessRequests.h"

#include "app/permission/InputAccessPaths.h"
#include "app/permission/InputAccessProtocol.h"
#include "core/util/MainThread.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <string>

namespace kivo {
namespace {

// Without it pkexec, finding no desktop agent, asks for the password on the controlling
// terminal of whoever started Kivo, or fails with a message about /dev/tty.
constexpr const char* kNoTextAgent = "--disable-internal-agent";

// pkexec's status for every failure of its own (see AccessOutcome.h).
constexpr int kPkexecFailed = 127;

std::size_t indexOf(PolkitAccessRequests::Grant grant) {
    return grant == PolkitAccessRequests::Grant::pointer ? 0 : 1;
}

const char* wordOf(PolkitAccessRequests::Grant grant) {
    return grant == PolkitAccessRequests::Grant::pointer ? input_access::kPointerWord
                                                         : input_access::kKeyboardWord;
}

QString firstExisting(std::initializer_list<QString> candidates) {
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return {};
}

} // namespace

PolkitAccessRequests::Paths PolkitAccessRequests::defaultPaths() {
    assertMainThread();
    const QString dir = QCoreApplication::applicationDirPath();
    return {QStringLiteral("/usr/bin/pkexec"), helperPathFor(dir), helpPagePathFor(dir)};
}

QString PolkitAccessRequests::helperPathFor(const QString& executableDir) {
    assertMainThread();
    const QString beside =
        QDir::cleanPath(executableDir + '/' + input_access::kHelperFromExecutableDir);
    const QString found = firstExisting({beside, QString(input_access::kBuildTreeHelper)});
    return found.isEmpty() ? QString(input_access::kInstalledHelper) : found;
}

QString PolkitAccessRequests::helpPagePathFor(const QString& executableDir) {
    assertMainThread();
    const QString beside =
        QDir::cleanPath(executableDir + '/' + input_access::kHelpPageFromExecutableDir);
    const QString found = firstExisting({beside, QString(input_access::kSourceTreeHelpPage)});
    return found.isEmpty() ? beside : found;
}

PolkitAccessRequests::PolkitAccessRequests(LogSink& log, Paths paths, UrlOpener opener,
                                           QObject* parent)
    : QObject(parent), log_(log), paths_(std::move(paths)), opener_(std::move(opener)) {
    assertMainThread();
    if (!opener_) {
        opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    }
}

// A prompt still open when the application quits goes with it: QProcess's destructor ends pkexec.
PolkitAccessRequests::~PolkitAccessRequests() = default;

void PolkitAccessRequests::requestPointerAccess() {
    assertMainThread();
    request(Grant::pointer);
}

void PolkitAccessRequests::requestKeyboardAccess() {
    assertMainThread();
    request(Grant::keyboard);
}

void PolkitAccessRequests::openAccessibilitySettings() {
    assertMainThread();
    openHelpPage(Grant::pointer);
}

void PolkitAccessRequests::openInputMonitoringSettings() {
    assertMainThread();
    openHelpPage(Grant::keyboard);
}

void PolkitAccessRequests::setOutcomeObserver(OutcomeObserver observer) {
    assertMainThread();
    observer_ = std::move(observer);
}

bool PolkitAccessRequests::isRunning(Grant grant) const {
    assertMainThread();
    return running_[indexOf(grant)] != nullptr;
}

void PolkitAccessRequests::tell(const AccessResult& result) const {
    if (observer_) {
        observer_(result);
    }
}

void PolkitAccessRequests::request(Grant grant) {
    const std::string word = wordOf(grant);
    if (isRunning(grant)) {
        log_.write("Input access request (" + word + ") already waiting for an answer.");
        return;
    }
    // Without the helper pkexec would still ask for a password, then fail.
    if (!QFileInfo(paths_.helper).isExecutable()) {
        finish(grant, AccessOutcome::failed, paths_.helper.toStdString() + " is not installed");
        return;
    }
    auto* process = new QProcess(this);
    running_[indexOf(grant)] = process;
    process->setProgram(paths_.pkexec);
    process->setArguments(
        {QString::fromLatin1(kNoTextAgent), paths_.helper, QString::fromLatin1(word.c_str())});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());

    connect(process, &QProcess::errorOccurred, this,
            [this, grant, process](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart && running_[indexOf(grant)] == process) {
                    finish(grant, AccessOutcome::failed,
                           "could not start " + paths_.pkexec.toStdString() + ": " +
                               process->errorString().toStdString());
                }
            });
    connect(process, &QProcess::finished, this,
            [this, grant, process](int exitCode, QProcess::ExitStatus status) {
                if (running_[indexOf(grant)] != process) {
                    return;
                }
                const QByteArray err = process->readAllStandardError();
                const std::string said(err.constData(), static_cast<std::size_t>(err.size()));
                if (status != QProcess::NormalExit) {
                    finish(grant, AccessOutcome::failed, "pkexec ended abnormally");
                } else if (exitCode == input_access::kInstalled) {
                    finish(grant, AccessOutcome::granted, {});
                } else {
                    const AccessOutcome outcome = classifyPkexecFailure(exitCode, said);
                    std::string detail = oneLine(said);
                    if (outcome == AccessOutcome::failed && exitCode != input_access::kFailed &&
                        exitCode != kPkexecFailed) {
                        // The helper's statuses other than its plain failure are named.
                        detail = "status " + std::to_string(exitCode) +
                                 (detail.empty() ? "" : ": " + detail);
                    }
                    finish(grant, outcome, detail);
                }
            });
    tell({grant, AccessOutcome::waiting, {}});
    process->start();
}

void PolkitAccessRequests::finish(Grant grant, AccessOutcome outcome, const std::string& detail) {
    QProcess* process = running_[indexOf(grant)];
    running_[indexOf(grant)] = nullptr;
    if (process != nullptr) {
        process->deleteLater();
    }
    // One sentence: a helper's or pkexec's message may already end in a full stop.
    const std::string text =
        std::string(toString(outcome)) + (detail.empty() ? std::string() : ": " + detail);
    log_.write("Input access request (" + std::string(wordOf(grant)) + "): " + text +
               (text.ends_with('.') || text.ends_with("\u2026") ? "" : "."));
    tell({grant, outcome, detail});
    Q_EMIT requestFinished(grant, outcome == AccessOutcome::granted);
}

void PolkitAccessRequests::openHelpPage(Grant grant) {
    if (!QFileInfo(paths_.helpPage).isFile()) {
        log_.write("Input access help page missing: " + paths_.helpPage.toStdString());
        tell({grant, AccessOutcome::helpPageNotOpened, paths_.helpPage.toStdString()});
        return;
    }
    QUrl url = QUrl::fromLocalFile(paths_.helpPage);
    url.setFragment(QString::fromLatin1(wordOf(grant)));
    if (!opener_(url)) {
        log_.write("Could not open the input access help page: " + url.toString().toStdString());
        tell({grant, AccessOutcome::helpPageNotOpened, paths_.helpPage.toStdString()});
    }
}

} // namespace kivo
