#pragma once

// The focus as KWin's script tells it (resources/kwin/kivo-focus): each activation or full-screen
// change arrives as a call of Kivo's bus method FocusChanged. Any client of the session bus can
// make that call, and a report believed from anyone would let any of them silence or unsilence
// Kivo, so a report counts only when its sender is the connection that owns org.kde.KWin now.
// The owner is followed (NameOwnerChanged): when KWin leaves or is replaced, what it reported
// last is stale and the focus is reported gone, which ends any quiet it caused.
//
// Threads: main thread only (the bus connection's thread).

#include "core/quiet/FocusedWindow.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kivo {

inline constexpr const char* kKWinBusName = "org.kde.KWin";

class KWinFocusReports {
public:
    using Sink = std::function<void(const std::optional<FocusedWindow>&)>;
    enum class Verdict { accepted, notKWin };

    explicit KWinFocusReports(Sink sink);

    // The unique name that owns org.kde.KWin now; "" when nobody does.
    void ownerChanged(std::string owner);
    // A report from `sender` (a unique name). An empty application id and class is no window
    // (the desktop or nothing has the focus). Nothing changes unless it is accepted.
    Verdict report(std::string_view sender, const FocusedWindow& window);

    const std::string& owner() const { return owner_; }
    // Whether the current owner has reported since it took the name.
    bool reporting() const { return reporting_; }

private:
    Sink sink_;
    std::string owner_;
    bool reporting_ = false;
};

} // namespace kivo
