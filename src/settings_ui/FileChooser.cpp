#include "settings_ui/FileChooser.h"

#include "core/ports/LogSink.h"
#include "core/util/MainThread.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>
#include <QWindow>

namespace kivo {
namespace {

class DesktopFileChooser final : public FileChooser {
public:
    explicit DesktopFileChooser(LogSink& log) : log_(log) {}

    ~DesktopFileChooser() override { delete dialog_.data(); }

    bool chooseFile(QWindow* parent, const QString& title, const QStringList& nameFilters,
                    Chosen chosen) override {
        assertMainThread();
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
            log_.write("No file dialog: this process has no Qt Widgets application.");
            return false;
        }
        if (dialog_ != nullptr) {
            dialog_->raise();
            dialog_->activateWindow();
            return true;
        }
        auto* dialog = new QFileDialog(nullptr, title, startFolder());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setNameFilters(nameFilters);
        dialog->setWindowModality(Qt::WindowModal);
        if (parent != nullptr) {
            // Over the window that asked, native dialog or not (QDialog finds it there).
            dialog->winId();
            dialog->windowHandle()->setTransientParent(parent);
        }
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                         [chosen = std::move(chosen)](const QString& file) {
                             if (!file.isEmpty()) {
                                 chosen(QUrl::fromLocalFile(file));
                             }
                         });
        dialog_ = dialog;
        dialog->open();
        return true;
    }

private:
    // Where downloaded packs usually are: Downloads when it exists, else the home folder.
    static QString startFolder() {
        const QString downloads =
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        return !downloads.isEmpty() && QDir(downloads).exists() ? downloads : QDir::homePath();
    }

    LogSink& log_;
    QPointer<QFileDialog> dialog_;
};

} // namespace

std::unique_ptr<FileChooser> makeDesktopFileChooser(LogSink& log) {
    return std::make_unique<DesktopFileChooser>(log);
}

} // namespace kivo
