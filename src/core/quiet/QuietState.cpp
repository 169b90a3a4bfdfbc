#include "core/quiet/QuietState.h"

#include "core/util/MainThread.h"

#include <utility>

namespace kivo {

namespace {

constexpr std::array<std::string_view, kQuietReasonCount> kReasonNames = {
    "screenLocked",    "otherSession",   "call",        "game",
    "passwordField",   "passwordPrompt", "application", "fullScreen",
    "notOnHeadphones", "notOnSpeakers",
};

} // namespace

std::string_view toString(QuietReason reason) {
    const auto index = static_cast<std::size_t>(reason);
    return index < kReasonNames.size() ? kReasonNames[index] : "unknown";
}

const QuietWord& neverQuiet() {
    static const QuietWord word;
    return word;
}

QuietState::QuietState(SoundPlayer& player) : player_(player) {}

void QuietState::report(QuietReason reason, QuietScope scope, std::string detail) {
    assertMainThread();
    if (scope.empty()) {
        clear(reason);
        return;
    }
    if (reason != QuietReason::application) {
        detail.clear();
    }
    std::optional<Held>& slot = held_[static_cast<std::size_t>(reason)];
    if (slot && slot->scope == scope && slot->detail == detail) {
        return;
    }
    slot = Held{scope, std::move(detail)};
    publish();
}

void QuietState::clear(QuietReason reason) {
    assertMainThread();
    std::optional<Held>& slot = held_[static_cast<std::size_t>(reason)];
    if (!slot) {
        return;
    }
    slot.reset();
    publish();
}

std::vector<QuietEntry> QuietState::reasons() const {
    assertMainThread();
    std::vector<QuietEntry> list;
    for (std::size_t i = 0; i < held_.size(); ++i) {
        if (held_[i]) {
            list.push_back({static_cast<QuietReason>(i), held_[i]->scope, held_[i]->detail});
        }
    }
    return list;
}

Subscription QuietState::changes(std::function<void()> observer) {
    assertMainThread();
    return changed_.subscribe(std::move(observer));
}

void QuietState::publish() {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < held_.size(); ++i) {
        if (held_[i]) {
            bits |= held_[i]->scope.bits() | QuietFlags::reasonBit(static_cast<QuietReason>(i));
        }
    }
    const QuietFlags before = word_.load();
    const QuietFlags after(bits);
    word_.store(after);
    // Stored first: an input thread that starts the ambience after this stop sees the new word
    // (the player's lock orders the two) and stops it again itself.
    if (after.silencesSound(QuietTarget::drag) && !before.silencesSound(QuietTarget::drag)) {
        player_.stopDragLoop();
    }
    changed_.emit();
}

} // namespace kivo
