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

constexpr int kDismissedByUser = 126; // pkexec: the authentication dialog was dismissed
constexpr int kNotAuthorised = 127;   // pkexec: not authorised, or pkexec itself failed

std::size_t indexOf(PolkitAccessRequests::Grant grant) {
    return grant == PolkitAccessRequests::Grant::pointer ? 0 : 1;
}

const char* wordOf(PolkitAccessRequests::Grant grant) {
    return grant == PolkitAccessRequests::Grant::pointer ? input_access::kPointerWord
                                                         : input_access::kKeyboardWord;
}

// The last non-empty line a child wrote on stderr, kept short for the log.
QString lastLine(const QByteArray& output) {
    const QList<QByteArray> lines = output.trimmed().split('\n');
    QString line = lines.isEmpty() ? QString() : QString::fromUtf8(lines.last()).trimmed();
    if (line.size() > 300) {
        line = line.left(300) + QChar(0x2026);
    }
    return line;
}

QString withDetail(const QString& outcome, const QString& detail) {
    return detail.isEmpty() ? outcome : outcome + ": " + detail;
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
    openHelpPage("pointer");
}

void PolkitAccessRequests::openInputMonitoringSettings() {
    assertMainThread();
    openHelpPage("keyboard");
}

bool PolkitAccessRequests::isRunning(Grant grant) const {
    assertMainThread();
    return running_[indexOf(grant)] != nullptr;
}

void PolkitAccessRequests::request(Grant grant) {
    const std::string word = wordOf(grant);
    if (isRunning(grant)) {
        log_.write("Input access request (" + word + ") already waiting for an answer.");
        return;
    }
    // Without the helper pkexec would still ask for a password, then fail.
    if (!QFileInfo(paths_.helper).isExecutable()) {
        finish(grant, paths_.helper + " is not installed", false);
        return;
    }
    auto* process = new QProcess(this);
    running_[indexOf(grant)] = process;
    process->setProgram(paths_.pkexec);
    process->setArguments({paths_.helper, QString::fromLatin1(word.c_str())});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());

    connect(process, &QProcess::errorOccurred, this,
            [this, grant, process](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart && running_[indexOf(grant)] == process) {
                    finish(grant,
                           "could not start " + paths_.pkexec + ": " + process->errorString(),
                           false);
                }
            });
    connect(process, &QProcess::finished, this,
            [this, grant, process](int exitCode, QProcess::ExitStatus status) {
                if (running_[indexOf(grant)] != process) {
                    return;
                }
                const QString detail = lastLine(process->readAllStandardError());
                if (status != QProcess::NormalExit) {
                    finish(grant, "pkexec ended abnormally", false);
                } else if (exitCode == input_access::kInstalled) {
                    finish(grant, "granted", true);
                } else if (exitCode == kDismissedByUser) {
                    finish(grant, "dismissed", false);
                } else if (exitCode == kNotAuthorised) {
                    finish(grant, withDetail("not authorised", detail), false);
                } else if (exitCode == input_access::kFailed) {
                    finish(grant, withDetail("failed", detail), false);
                } else {
                    finish(grant,
                           withDetail("refused with status " + QString::number(exitCode), detail),
                           false);
                }
            });
    process->start();
}

void PolkitAccessRequests::finish(Grant grant, const QString& outcome, bool granted) {
    QProcess* process = running_[indexOf(grant)];
    running_[indexOf(grant)] = nullptr;
    if (process != nullptr) {
        process->deleteLater();
    }
    // One sentence: a helper's or pkexec's message may already end in a full stop.
    const std::string text = outcome.toStdString();
    log_.write("Input access request (" + std::string(wordOf(grant)) + "): " + text +
               (text.ends_with('.') ? "" : "."));
    Q_EMIT requestFinished(grant, granted);
}

void PolkitAccessRequests::openHelpPage(const char* section) {
    if (!QFileInfo(paths_.helpPage).isFile()) {
        log_.write("Input access help page missing: " + paths_.helpPage.toStdString());
        return;
    }
    QUrl url = QUrl::fromLocalFile(paths_.helpPage);
    url.setFragment(QString::fromLatin1(section));
    if (!opener_(url)) {
        log_.write("Could not open the input access help page: " + url.toString().toStdString());
    }
}

} // namespace kivo
