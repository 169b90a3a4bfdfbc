#pragma once

// The window that announces a newer release: a heading naming both versions, the release notes
// as plain text, "Open Download Page" (the feed's https page, in the user's browser) and
// "Later". It only opens a page; nothing is downloaded or run.
//
// Threads: main thread only.

#include "app/updates/FeedDocument.h"
#include "app/updates/ReleaseVersion.h"

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kivo {

class UpdateAvailableDialog final : public QDialog {
    Q_OBJECT
public:
    // Opens a page in the browser; true when the desktop accepted it.
    using PageOpener = std::function<bool(const QUrl&)>;

    explicit UpdateAvailableDialog(PageOpener openPage, QWidget* parent = nullptr);

    // Fills the window for `release`; may be called again while it is open.
    void showRelease(const FeedRelease& release, const ReleaseVersion& running);

private:
    void openDownloadPage();

    PageOpener openPage_;
    QUrl downloadUrl_;
    QLabel* heading_;
    QLabel* versions_;
    QPlainTextEdit* notes_;
    QPushButton* openButton_;
};

} // namespace kivo
