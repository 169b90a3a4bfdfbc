#pragma once

// The tray icon and its menu: a QSystemTrayIcon (a StatusNotifierItem over D-Bus where a
// watcher and host run, an XEmbed icon where only an X11 tray does) whose QMenu is refilled from
// StatusMenu each time it is about to show. The icon is the MenuBarIcon artwork, drawn at 45 %
// opacity while feedback is inactive.
//
// A menu exported over D-Bus (com.canonical.dbusmenu) carries no custom widgets, so there the
// scroll volume is a submenu of steps; a menu Qt draws itself (XEmbed) holds the slider. A wheel
// turned over an XEmbed icon steps the volume too. Qt 6.4 drops a StatusNotifierItem's Scroll
// call unanswered (its item adaptor has no hook), so over such an icon the wheel does nothing.
//
// Threads: main thread only; needs a QApplication.

#include "app/menu/StatusItem.h"
#include "app/menu/StatusMenu.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace kivo {

class StatusItemController final : public QObject, public StatusItem {
    Q_OBJECT
public:
    // `iconDirectory` holds MenuBarIcon.svg and MenuBarIcon-symbolic.svg. Shows the icon at once.
    StatusItemController(AppSettings& settings, UpdateChecker& updater,
                         LoginItemService* loginItems, const AppEnvironment& environment,
                         LogSink& log, StatusItemActions actions, const QString& iconDirectory);
    ~StatusItemController() override;

    void setAccessibilityGranted(bool granted) override;
    bool accessibilityGranted() const override;
    // Whether a tray host existed when the item was created (asked once, see the constructor).
    bool isHosted() const override;

    // For tests and the tray's owner: the menu as last filled, the icon as last drawn.
    QMenu* menu() const { return menu_.get(); }
    QSystemTrayIcon* trayIcon() const { return tray_; }
    const StatusMenu& model() const { return model_; }
    // Refills the menu from the settings now (what opening the menu does).
    void rebuildMenu();
    // True when the menu is exported over D-Bus and so cannot hold the slider.
    bool menuIsExported() const;

private:
    void applyOpacity(double opacity);
    void changeVolumeBySteps(int steps);

    StatusMenu model_;
    QSystemTrayIcon* tray_ = nullptr;
    std::unique_ptr<QMenu> menu_;
    std::vector<QMenu*> submenus_; // owned by menu_; deleted at each refill
    QIcon artwork_;                // the undimmed icon at the tray's sizes
    bool hosted_ = false;          // a tray host existed when the item was created
};

// The status item the delegate creates at launch. An absent `actions.quit` quits the
// application's event loop.
std::unique_ptr<StatusItem> makeTrayStatusItem(AppSettings& settings, UpdateChecker& updater,
                                               LoginItemService* loginItems,
                                               const AppEnvironment& environment, LogSink& log,
                                               StatusItemActions actions,
                                               const QString& iconDirectory);

// The MenuBarIcon artwork from `iconDirectory`, drawn at `opacity` (1.0 full, 0.45 dimmed) at
// the sizes tray hosts ask for. The symbolic variant serves desktops whose panels show flat
// symbolic icons. Null when neither file can be read.
QIcon drawStatusIcon(const QString& iconDirectory, double opacity, bool symbolic);
// Whether the running desktop's tray shows symbolic icons (GNOME and its relatives).
bool desktopPrefersSymbolicIcons();

} // namespace kivo
