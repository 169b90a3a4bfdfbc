#pragma once

// The one place that knows why Kivo is quiet. Watchers (the lock screen, calls, GameMode, the
// focused window or field, the output device) report their reasons here; QuietState turns them
// into the quiet word the input paths read (QuietFlags.h) and into the list of reasons the
// status menu, `kivo ctl status` and the session bus show.
//
// Contract for a watcher:
//   - report(reason, scope, detail) when its reason holds, again whenever the scope or detail
//     changes (a setting switched "typing only" to "everything", another application came into
//     focus); clear(reason) when it ends. Reporting the same thing twice changes nothing and
//     notifies no one. A report with an empty scope is a clear.
//   - One reason per watcher and condition: a watcher with two sources of the same condition
//     (logind's lock hint and the screensaver) combines them itself and reports once.
//   - A watcher that cannot start reports nothing: Kivo then sounds as without it.
//
// What the word does (the input paths' side, see the controllers):
//   - a silenced kind makes no sound and no pulse (as its scope says) from the next event on;
//     one-shot sounds of events during the quiet are never played later;
//   - the controllers' states keep running underneath (a drag is still tracked, the detents
//     still counted), so a reason that ends leaves everything as if it had never been there: a
//     drag still held gets its ambience back (faded in, without a start sound) and its drop on
//     release, and sound is back on the first event after the reason ended;
//   - entering quiet for drags stops the drag ambience at once, here, from the main thread
//     (the pointer may not move again until the reason ends).
//
// Threads: main thread only for every member function (watchers run on the main thread's
// event loop). The word is read by the input threads through word(); nothing else of this
// object is touched by another thread.

#include "core/ports/SoundPlayer.h"
#include "core/quiet/QuietFlags.h"
#include "core/settings/ChangeSignal.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// One present reason, as the lists show it.
struct QuietEntry {
    QuietReason reason;
    QuietScope scope;
    std::string detail; // the application's name for `application`; "" for the others

    friend bool operator==(const QuietEntry&, const QuietEntry&) = default;
};

class QuietState {
public:
    // `player` is told to stop the drag ambience when drags become quiet; it must outlive this
    // object.
    explicit QuietState(SoundPlayer& player);
    QuietState(const QuietState&) = delete;
    QuietState& operator=(const QuietState&) = delete;

    // The reason holds, silencing `scope`. `detail` is shown with it (the application's name
    // for `application`; ignored elsewhere). An empty scope clears the reason.
    void report(QuietReason reason, QuietScope scope, std::string detail = {});
    // The reason no longer holds; nothing happens when it was not present.
    void clear(QuietReason reason);

    // What the input threads read: the same object for the whole lifetime.
    const QuietWord& word() const { return word_; }
    // The word as last published.
    QuietFlags flags() const { return word_.load(); }
    bool has(QuietReason reason) const { return flags().has(reason); }
    // The present reasons in QuietReason order; empty when nothing is quiet.
    std::vector<QuietEntry> reasons() const;

    // observer() after every change of the word or of a present reason's detail (after the
    // word is published); not at subscription.
    [[nodiscard]] Subscription changes(std::function<void()> observer);

private:
    void publish();

    SoundPlayer& player_;
    QuietWord word_;
    struct Held {
        QuietScope scope;
        std::string detail;
    };
    std::array<std::optional<Held>, kQuietReasonCount> held_;
    ChangeSignal<> changed_;
};

} // namespace kivo
