#pragma once

// The tray icon and its menu: a QSystemTrayIcon (a StatusNotifierItem over D-Bus where a
// watcher and host run, an XEmbed icon where only an X11 tray does) whose QMenu follows
// StatusMenu. The icon is the MenuBarIcon artwork, drawn at 45 % opacity while feedback is
// inactive.
//
// The menu is brought up to date whenever what it shows changes and again each time it is about
// to show. An update that keeps the layout (a check mark moved, the volume changed) changes the
// existing items in place, so a panel that reads the menu over com.canonical.dbusmenu keeps its
// item ids and the size it laid the menu out at; only a new layout (the access warning coming or
// going) builds the menu anew, and it does so at once, not while a panel is opening it.
//
// A menu exported over D-Bus carries no custom widgets, so there the scroll volume is a submenu
// of steps; a menu Qt draws itself (XEmbed) holds the slider. Exclusive choices (the voices, the
// volume steps) are radio items. Ctrl shortcuts are shown only in a menu Qt draws, where they
// work while it is open; a panel draws an exported menu itself and never delivers them. A click
// on the icon (Activate) opens Settings: StatusNotifierItem hosts send it for a left click and
// open the menu themselves on a right click (GNOME's extension opens the menu on a left click
// and sends no Activate), and an item cannot ask a host to open its menu. A wheel turned over
// an XEmbed icon steps the volume. Qt 6.4 drops a StatusNotifierItem's Scroll call unanswered
// (its item adaptor has no hook), so over such an icon the wheel does nothing.
//
// Given a TrayHostWatcher, the icon is made only once it can show somewhere (see
// TrayHostWatcher.h): at once where a StatusNotifierItem host runs or Qt draws on X11 (its XEmbed
// icon docks into a tray when one appears), else when a host appears; hostAppeared runs then.
//
// Threads: main thread only; needs a QApplication.

#include "app/menu/StatusItem.h"
#include "app/menu/StatusMenu.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QTimer>
#include <limits>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QSlider;
class QSystemTrayIcon;

namespace kivo {

class TrayHostWatcher;

class StatusItemController final : public QObject, public StatusItem {
    Q_OBJECT
public:
    // `iconDirectory` holds MenuBarIcon.svg and MenuBarIcon-symbolic.svg. Without `hosts` the
    // icon is made at once and Qt is asked whether a tray shows it; with it (it must outlive the
    // item) the icon waits for a host where it could not show yet.
    StatusItemController(AppSettings& settings, UpdateChecker& updater,
                         LoginItemService* loginItems, const AppEnvironment& environment,
                         LogSink& log, StatusItemActions actions, const QString& iconDirectory,
                         TrayHostWatcher* hosts = nullptr);
    ~StatusItemController() override;

    void setAccessibilityGranted(bool granted) override;
    bool accessibilityGranted() const override;
    // Whether a tray shows the icon now.
    bool isHosted() const override;
    // QSystemTrayIcon's message: a desktop notification (org.freedesktop.Notifications) beside
    // a StatusNotifierItem, Qt's own balloon beside an XEmbed icon.
    void showNotice(const std::string& title, const std::string& body) override;

    // For tests and the tray's owner: the menu as last filled, the icon (null while it waits for
    // a tray host).
    QMenu* menu() const { return menu_.get(); }
    QSystemTrayIcon* trayIcon() const { return tray_; }
    const StatusMenu& model() const { return model_; }
    // Brings the menu up to date now (what opening it does).
    void refreshMenu();
    // How often the menu was built anew rather than updated in place (tests).
    int menuBuilds() const { return menuBuilds_; }
    // True when the menu is exported over D-Bus and so cannot hold the slider.
    bool menuIsExported() const;

private:
    void createIcon();
    void drawIcon(double opacity);
    void becomeHosted(const char* how);
    void checkXEmbedTray();
    void buildMenu(const std::vector<StatusMenuEntry>& entries);
    void updateMenu(const std::vector<StatusMenuEntry>& entries);
    void changeVolumeBySteps(int steps);

    StatusMenu model_;
    LogSink& log_;
    QString iconDirectory_;
    bool symbolic_ = false;
    std::function<void()> hostAppeared_;
    QSystemTrayIcon* tray_ = nullptr;
    std::unique_ptr<QMenu> menu_;
    std::vector<QMenu*> submenus_; // owned by menu_; deleted when the menu is built anew
    // The entries as shown, and their actions in the same pre-order (an entry, then its
    // children); the slider row's slider where the menu holds one.
    std::vector<StatusMenuEntry> shown_;
    std::vector<QAction*> shownActions_;
    QSlider* volumeSlider_ = nullptr;
    int menuBuilds_ = 0;
    double drawnOpacity_ = std::numeric_limits<double>::quiet_NaN(); // NaN: nothing drawn yet
    bool hosted_ = false;
    QTimer xembedPoll_; // on X11 while no tray shows the icon
};

// The status item the delegate creates at launch. An absent `actions.quit` quits the
// application's event loop. `hosts` as for the constructor.
std::unique_ptr<StatusItem>
makeTrayStatusItem(AppSettings& settings, UpdateChecker& updater, LoginItemService* loginItems,
                   const AppEnvironment& environment, LogSink& log, StatusItemActions actions,
                   const QString& iconDirectory, TrayHostWatcher* hosts);

// The MenuBarIcon artwork from `iconDirectory`, drawn at `opacity` (1.0 full, 0.45 dimmed) at
// the sizes tray hosts ask for. The symbolic variant serves desktops whose panels show flat
// symbolic icons. Null when neither file can be read.
QIcon drawStatusIcon(const QString& iconDirectory, double opacity, bool symbolic);
// Whether the running desktop's tray shows symbolic icons (GNOME and its relatives).
bool desktopPrefersSymbolicIcons();

} // namespace kivo
