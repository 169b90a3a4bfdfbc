#pragma once

// Opening the display for the tray application. Main thread only.

#include <QtGlobal>

namespace kivo::cli {

// True when a display is configured: DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is set and
// not empty.
bool displayConfigured();

// While one exists (around the QApplication's construction, which opens the display), Qt's
// complaints are held back; if Qt gives up (a fatal message, after which it would abort) one
// clear line naming the display is printed and the process exits 1 instead. Restores the
// previous message handler when it ends.
class DisplayStartupMessages {
public:
    DisplayStartupMessages();
    ~DisplayStartupMessages();
    DisplayStartupMessages(const DisplayStartupMessages&) = delete;
    DisplayStartupMessages& operator=(const DisplayStartupMessages&) = delete;

private:
    QtMessageHandler previous_ = nullptr;
};

} // namespace kivo::cli
