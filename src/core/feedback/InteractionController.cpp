#include "core/feedback/InteractionController.h"

#include "core/audio/library/SoundNames.h"
#include "core/feedback/PulseWithTick.h"
#include "core/model/KeyboardPosition.h"

#include <cmath>

namespace kivo {

InteractionController::InteractionController(SoundPlayer& audio, HapticEngine& haptics,
                                             const SettingsSnapshot& settings, Random& random,
                                             const TypingPackSelection* pack)
    : audio_(audio), haptics_(haptics), settings_(settings), random_(random), pack_(pack) {}

void InteractionController::handle(const InteractionEvent& event) {
    using Kind = InteractionEvent::Kind;
    // The hot path: pointer motion at the pointer's report rate.
    if (event.kind == Kind::mouseDragged && dragState_ == DragState::dragging) {
        dragMove(event.dx, event.dy);
        return;
    }

    // Mouse sounds sit where the pointer was at the last button event (a drag's sounds where
    // it began and where it was dropped): left edge of the screen −1, right edge +1.
    if (event.kind == Kind::leftMouseDown || event.kind == Kind::leftMouseUp ||
        event.kind == Kind::rightMouseDown || event.kind == Kind::otherMouseDown) {
        pointer_ = Placement::at(static_cast<float>(2.0 * event.screenX - 1.0));
    }
    const SoundSettings s = settings_.read();
    switch (event.kind) {
    case Kind::keyDown:
        keyPress(s, event.keyCode, event.isRepeat);
        return;
    case Kind::specialKeyDown:
        // Never a repeat, so typingRepeat plays no part. No particular key: an ordinary key's
        // sample (or the pack's default) in the middle of the keyboard.
        keyPress(s, key::reserved, false);
        return;
    case Kind::leftMouseDown:
        leftPress(s, event.clickState);
        return;
    case Kind::mouseDragged:
        dragStart(s);
        return;
    case Kind::leftMouseUp:
        leftRelease(s);
        return;
    case Kind::rightMouseDown:
        playMouse(s, rightClickSampleName(s.mouseTheme));
        pulseIf(s.mouseHaptics, s);
        return;
    case Kind::otherMouseDown:
        playMouse(s, clickSampleName(s.mouseTheme, random_));
        pulseIf(s.mouseHaptics, s);
        return;
    }
}

void InteractionController::dragMove(double dx, double dy) {
    dragTravel_ += std::sqrt(dx * dx + dy * dy);
    if (dragTravel_ < kDragPulseSpacing) {
        return;
    }
    // Travel beyond the spacing is discarded, not carried into the next step.
    dragTravel_ = 0.0;
    const SoundSettings s = settings_.read();
    if (s.hapticsEnabled && s.dragHaptics) {
        // No drag sample here: the ambience started at the drag start is what sounds.
        pulseWithTick(haptics_, audio_, s);
    }
}

void InteractionController::keyPress(const SoundSettings& s, KeyCode keyCode, bool isRepeat) {
    if (isRepeat && !s.typingRepeat) {
        return;
    }
    if (s.masterEnabled && s.typingEnabled) {
        std::string_view name;
        if (const PackKeyMap* keys = pack_ != nullptr ? pack_->current() : nullptr) {
            name = keys->pressFor(keyCode, random_);
        }
        if (name.empty()) {
            name = sampleName(s.typingProfile, keyCode, random_);
        }
        audio_.play(name, SoundCategory::typing, static_cast<float>(s.typingVolume),
                    random_.uniformFloat(kKeyGainMin, kKeyGainMax),
                    Placement::at(keyboardPosition(keyCode)));
    }
    // Auto-repeated presses never pulse.
    pulseIf(s.typingHaptics && !isRepeat, s);
}

void InteractionController::leftPress(const SoundSettings& s, std::int64_t clickState) {
    // Ends a drag whose release was missed, without drop feedback; the ambience never outlives
    // the left button, whatever the settings.
    dragState_ = DragState::idle;
    dragTravel_ = 0.0;
    audio_.stopDragLoop();
    // Only the second press of a multi-click is a double click; a third is a plain click.
    playMouse(s, clickState == 2 ? doubleClickSampleName(s.mouseTheme)
                                 : clickSampleName(s.mouseTheme, random_));
    pulseIf(s.mouseHaptics, s);
}

void InteractionController::dragStart(const SoundSettings& s) {
    // The movement of the first drag event is not counted.
    dragState_ = DragState::dragging;
    dragTravel_ = 0.0;
    if (s.masterEnabled && s.dragEnabled) {
        const auto volume = static_cast<float>(s.dragVolume);
        audio_.startDragLoop(kDragLoopSample, volume, pointer_);
        audio_.play(kDragStartSample, SoundCategory::drag, volume, 1.0F, pointer_);
    }
    if (s.hapticsEnabled && s.dragHaptics) {
        pulseWithTick(haptics_, audio_, s);
    }
}

void InteractionController::leftRelease(const SoundSettings& s) {
    const bool wasDragging = dragState_ == DragState::dragging;
    dragState_ = DragState::idle;
    dragTravel_ = 0.0;
    audio_.stopDragLoop();
    if (!wasDragging) {
        // Releasing a plain click is silent.
        return;
    }
    if (s.masterEnabled && s.dragEnabled) {
        audio_.play(kDragDropSample, SoundCategory::drag, static_cast<float>(s.dragVolume), 1.0F,
                    pointer_);
    }
    if (s.hapticsEnabled && s.dragHaptics) {
        pulseWithTick(haptics_, audio_, s);
    }
}

void InteractionController::playMouse(const SoundSettings& s, std::string_view name) {
    if (s.masterEnabled && s.mouseEnabled) {
        audio_.play(name, SoundCategory::mouse, static_cast<float>(s.mouseVolume), 1.0F, pointer_);
    }
}

void InteractionController::pulseIf(bool enabled, const SoundSettings& s) {
    if (s.hapticsEnabled && enabled) {
        haptics_.fire(s.hapticPattern);
    }
}

} // namespace kivo
