#pragma once

// The status item as the delegate sees it: the tray icon with its menu. The delegate creates
// exactly one at launch and tells it the Accessibility gate's verdict; everything else (menu
// contents, actions, dimming) is the item's own business.
//
// Threads: main thread only.

#include <functional>
#include <string>

namespace kivo {

// What the menu asks of the application; the delegate fills these in before the menu can open.
struct StatusItemActions {
    std::function<void()> openSettings;      // "Settings…"
    std::function<void()> openAbout;         // "About Kivo"
    std::function<void()> openAccessibility; // the Accessibility warning item
    std::function<void()> quit;              // "Quit Kivo"
    // A tray host appeared after the item was made without one: the icon shows now.
    std::function<void()> hostAppeared;
};

class StatusItem {
public:
    virtual ~StatusItem() = default;
    // The gate's verdict: false shows the warning first in the menu; each call refreshes the
    // icon's dimming.
    virtual void setAccessibilityGranted(bool granted) = 0;
    virtual bool accessibilityGranted() const = 0;
    // True when a tray host shows the item now (a StatusNotifierWatcher or an XEmbed tray).
    virtual bool isHosted() const = 0;
    // A passing message from the item (a desktop notification), texts in the user's language.
    // An item that cannot show one does nothing.
    virtual void showNotice(const std::string& title, const std::string& body) {
        (void)title;
        (void)body;
    }
};

} // namespace kivo
