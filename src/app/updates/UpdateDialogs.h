#pragma once

// UpdateNotifier with Qt Widgets windows: the update-available window (one at a time, reused
// while open) and small message boxes for "up to date" and "could not check". None of them is
// modal, so the tray keeps working while one is open; each is freed when closed.
//
// Threads: main thread only.

#include "app/updates/UpdateAvailableDialog.h"
#include "app/updates/UpdateNotifier.h"

#include <QMessageBox>
#include <QPointer>

namespace kivo {

class UpdateDialogs final : public UpdateNotifier {
public:
    // `openPage` defaults to the desktop's browser (QDesktopServices::openUrl).
    explicit UpdateDialogs(UpdateAvailableDialog::PageOpener openPage = {});
    ~UpdateDialogs() override;

    void showUpdateAvailable(const FeedRelease& release, const ReleaseVersion& running) override;
    void showUpToDate(const ReleaseVersion& running) override;
    void showCheckFailed(const std::string& reason) override;
    void showUpdatesComeFrom(UpdateSource source) override;

    // The open windows, or null (for tests and for closing them at exit).
    UpdateAvailableDialog* updateWindow() const { return updateWindow_; }
    QMessageBox* messageBox() const { return messageBox_; }

private:
    void showMessage(bool failed, const QString& text, const QString& detail);

    UpdateAvailableDialog::PageOpener openPage_;
    QPointer<UpdateAvailableDialog> updateWindow_;
    QPointer<QMessageBox> messageBox_;
};

} // namespace kivo
