#include "app/updates/UpdateDialogs.h"

#include "core/util/MainThread.h"

#include <QDesktopServices>
#include <QMessageBox>

namespace kivo {

UpdateDialogs::UpdateDialogs(UpdateAvailableDialog::PageOpener openPage)
    : openPage_(openPage ? std::move(openPage)
                         : [](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

UpdateDialogs::~UpdateDialogs() {
    assertMainThread();
    delete updateWindow_.data();
    delete messageBox_.data();
}

void UpdateDialogs::showUpdateAvailable(const FeedRelease& release, const ReleaseVersion& running) {
    assertMainThread();
    if (!updateWindow_) {
        updateWindow_ = new UpdateAvailableDialog(openPage_);
        updateWindow_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // A message from an earlier check would only contradict this window.
    if (messageBox_) {
        messageBox_->close();
    }
    updateWindow_->showRelease(release, running);
    updateWindow_->show();
    updateWindow_->raise();
    updateWindow_->activateWindow();
}

void UpdateDialogs::showUpToDate(const ReleaseVersion& running) {
    assertMainThread();
    showMessage(false, QObject::tr("You’re up to date"),
                QObject::tr("Kivo %1 is the newest version available.")
                    .arg(QString::fromStdString(running.describe())));
}

void UpdateDialogs::showCheckFailed(const std::string& reason) {
    assertMainThread();
    showMessage(true, QObject::tr("Kivo could not check for updates"),
                QString::fromStdString(reason) + QLatin1Char(' ') +
                    QObject::tr("Try again later."));
}

void UpdateDialogs::showUpdatesComeFrom(UpdateSource source) {
    assertMainThread();
    if (source == UpdateSource::packageManager) {
        showMessage(false, QObject::tr("Updates come from your package manager"),
                    QObject::tr("This Kivo was installed as a package, so your system’s software "
                                "updates bring its new versions (for example “sudo apt update && "
                                "sudo apt upgrade”)."));
    } else {
        showMessage(false, QObject::tr("This build of Kivo does not check for updates"),
                    QObject::tr("It was built from source without an update feed. To update it, "
                                "build it again from newer sources."));
    }
}

void UpdateDialogs::showMessage(bool failed, const QString& text, const QString& detail) {
    if (!messageBox_) {
        messageBox_ = new QMessageBox();
        messageBox_->setObjectName(QStringLiteral("updateMessage"));
        messageBox_->setAttribute(Qt::WA_DeleteOnClose);
        messageBox_->setWindowTitle(QObject::tr("Software Update"));
        messageBox_->setStandardButtons(QMessageBox::Ok);
        messageBox_->setWindowModality(Qt::NonModal);
        messageBox_->setTextFormat(Qt::PlainText);
    }
    messageBox_->setIcon(failed ? QMessageBox::Warning : QMessageBox::Information);
    messageBox_->setText(text);
    messageBox_->setInformativeText(detail);
    messageBox_->show();
    messageBox_->raise();
    messageBox_->activateWindow();
}

} // namespace kivo
