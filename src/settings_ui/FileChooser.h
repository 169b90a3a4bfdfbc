#pragma once

// Asks the user for a file to open. The settings window's "Import…" goes through this, never
// through Qt Quick's FileDialog: where the desktop offers no native dialog, that one falls
// back to a dialog written in QML whose modules a desktop may lack (without
// Qt.labs.folderlistmodel it took the whole process down).
//
// Threads: main thread only.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QWindow;

namespace kivo {

class LogSink;

class FileChooser {
public:
    using Chosen = std::function<void(const QUrl& file)>;

    virtual ~FileChooser() = default;

    // Opens a dialog for one existing file over `parent` (may be null) and returns at once;
    // `chosen` runs later with the file the user picked, never when they cancel. While a
    // dialog is open another request brings that one to the front. False when no dialog can
    // be shown at all (logged): `chosen` never runs.
    virtual bool chooseFile(QWindow* parent, const QString& title, const QStringList& nameFilters,
                            Chosen chosen) = 0;
};

// The desktop's own file dialog where the platform theme provides one (an XDG portal, GTK,
// Plasma), Qt Widgets' QFileDialog otherwise: QFileDialog picks between them. Needs a
// QApplication; without one every request is refused with a log line.
std::unique_ptr<FileChooser> makeDesktopFileChooser(LogSink& log);

} // namespace kivo
