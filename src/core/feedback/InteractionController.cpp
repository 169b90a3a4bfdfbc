#include "core/feedback/InteractionController.h"

#include "core/audio/library/SoundNames.h"
#include "core/feedback/KeyVariation.h"
#include "core/feedback/PulseWithTick.h"
#include "core/model/KeyboardPosition.h"
#include "core/settings/SettingLimits.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kivo {

InteractionController::InteractionController(SoundPlayer& audio, HapticEngine& haptics,
                                             const SettingsSnapshot& settings, Random& random,
                                             const TypingPackSelection* pack,
                                             const QuietWord& quiet,
                                             const std::atomic<bool>* builtInReleases)
    : audio_(audio), haptics_(haptics), settings_(settings), random_(random), pack_(pack),
      quiet_(quiet), builtInReleases_(builtInReleases) {}

void InteractionController::handle(const InteractionEvent& event) {
    using Kind = InteractionEvent::Kind;
    // One load per event; a change (rare) is followed before the event is looked at.
    if (const QuietFlags now = quiet_.load(); now != lastQuiet_) {
        followQuiet(now);
    }
    const QuietFlags quiet = lastQuiet_;
    // The hot path: pointer motion at the pointer's report rate.
    if (event.kind == Kind::mouseDragged && dragState_ == DragState::dragging) {
        dragMove(event.dx, event.dy, quiet);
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
        keyPress(s, quiet, event.keyCode, event.isRepeat);
        return;
    case Kind::keyUp:
        keyRelease(s, quiet, event.keyCode);
        return;
    case Kind::specialKeyDown:
        // Never a repeat, so typingRepeat plays no part. No particular key: an ordinary key's
        // sample (or the pack's default) in the middle of the keyboard.
        keyPress(s, quiet, key::reserved, false);
        return;
    case Kind::leftMouseDown:
        leftPress(s, quiet, event.clickState);
        return;
    case Kind::mouseDragged:
        dragStart(s, quiet);
        return;
    case Kind::leftMouseUp:
        leftRelease(s, quiet);
        return;
    case Kind::rightMouseDown:
        playMouse(s, quiet, rightClickSampleName(s.mouseTheme));
        pulseIf(s.mouseHaptics, s, quiet, QuietTarget::mouse);
        return;
    case Kind::otherMouseDown:
        playMouse(s, quiet, clickSampleName(s.mouseTheme, random_));
        pulseIf(s.mouseHaptics, s, quiet, QuietTarget::mouse);
        return;
    }
}

void InteractionController::followQuiet(QuietFlags quiet) {
    // Repeats only while the word changes under it: the main thread reported again between
    // this thread's read and its start of the loop.
    for (;;) {
        lastQuiet_ = quiet;
        if (dragState_ != DragState::dragging) {
            return;
        }
        const bool silenced = quiet.silencesSound(QuietTarget::drag);
        if (silenced && ambience_ == DragAmbience::playing) {
            audio_.stopDragLoop();
            ambience_ = DragAmbience::held;
        } else if (!silenced && ambience_ == DragAmbience::held) {
            const SoundSettings s = settings_.read();
            if (!s.masterEnabled || !s.dragEnabled) {
                ambience_ = DragAmbience::off;
                return;
            }
            // Back as it was before the quiet: the loop, not the start sound.
            audio_.startDragLoop(kDragLoopSample, static_cast<float>(s.dragVolume), pointer_);
            ambience_ = DragAmbience::playing;
        } else {
            return;
        }
        const QuietFlags now = quiet_.load();
        if (now == quiet) {
            return;
        }
        quiet = now;
    }
}

void InteractionController::dragMove(double dx, double dy, QuietFlags quiet) {
    dragTravel_ += std::sqrt(dx * dx + dy * dy);
    if (dragTravel_ < kDragPulseSpacing) {
        return;
    }
    // Travel beyond the spacing is discarded, not carried into the next step.
    dragTravel_ = 0.0;
    const SoundSettings s = settings_.read();
    // No drag sample here: the ambience started at the drag start is what sounds.
    dragPulse(s, quiet);
}

void InteractionController::keyPress(const SoundSettings& s, QuietFlags quiet, KeyCode keyCode,
                                     bool isRepeat) {
    if (isRepeat && !s.typingRepeat) {
        return;
    }
    std::uint8_t played = kPressSilent;
    if (s.masterEnabled && s.typingEnabled && !quiet.silencesSound(QuietTarget::typing)) {
        std::string_view name;
        Voicing voicing;
        const PackKeyMap* keys = pack_ != nullptr ? pack_->current() : nullptr;
        if (keys != nullptr) {
            name = keys->pressFor(keyCode, random_);
            played = kPressFromPack;
            voicing.level = packLevel(*keys, s);
        }
        if (name.empty()) {
            const TypingTake take = typingTake(s.typingProfile, keyCode, random_);
            name = sampleName(take);
            played = static_cast<std::uint8_t>(take + 1);
            voicing = {};
        }
        const float gain = random_.uniformFloat(kKeyGainMin, kKeyGainMax);
        voicing = varied(voicing, keyCode, variation(s, played == kPressFromPack ? keys : nullptr),
                         random_);
        audio_.play(name, SoundCategory::typing, static_cast<float>(s.typingVolume), gain,
                    Placement::at(keyboardPosition(keyCode)), voicing);
    }
    if (keyCode <= key::max) {
        pressed_[keyCode] = played;
    }
    // Auto-repeated presses never pulse.
    pulseIf(s.typingHaptics && !isRepeat, s, quiet, QuietTarget::typing);
}

void InteractionController::keyRelease(const SoundSettings& s, QuietFlags quiet, KeyCode keyCode) {
    if (keyCode > key::max) {
        return;
    }
    const std::uint8_t played = std::exchange(pressed_[keyCode], kPressSilent);
    if (played == kPressSilent || s.keyReleaseSounds == KeyReleaseSounds::off || !s.masterEnabled ||
        !s.typingEnabled || quiet.silencesSound(QuietTarget::typing)) {
        return;
    }
    std::string_view name;
    Voicing voicing;
    const PackKeyMap* keys = pack_ != nullptr ? pack_->current() : nullptr;
    if (keys != nullptr) {
        name = keys->releaseFor(keyCode, random_);
        voicing.level = packLevel(*keys, s);
    } else if (s.keyReleaseSounds == KeyReleaseSounds::on && played != kPressFromPack &&
               builtInReleases_ != nullptr && builtInReleases_->load(std::memory_order_acquire)) {
        name = releaseSampleName(static_cast<TypingTake>(played - 1));
    }
    if (name.empty()) {
        return;
    }
    const float gain = random_.uniformFloat(kKeyGainMin, kKeyGainMax);
    voicing = varied(voicing, keyCode, variation(s, keys), random_);
    audio_.play(name, SoundCategory::typing, static_cast<float>(s.typingVolume), gain,
                Placement::at(keyboardPosition(keyCode)), voicing);
}

float InteractionController::variation(const SoundSettings& s, const PackKeyMap* keys) {
    return variationAmount(s.typingVariation,
                           keys != nullptr ? keys->options.randomPitch : std::nullopt);
}

float InteractionController::packLevel(const PackKeyMap& keys, const SoundSettings& s) {
    // The user's Level, in dB, on top of the level the pack's import measured. A value from
    // a hand-edited file outside the slider's range is held to it.
    const double levelDb = std::isfinite(s.typingPackLevel)
                               ? std::clamp(s.typingPackLevel, -setting_limits::kMaxPackLevelDb,
                                            setting_limits::kMaxPackLevelDb)
                               : 0.0;
    return keys.gain * static_cast<float>(std::pow(10.0, levelDb / 20.0));
}

void InteractionController::leftPress(const SoundSettings& s, QuietFlags quiet,
                                      std::int64_t clickState) {
    // Ends a drag whose release was missed, without drop feedback; the ambience never outlives
    // the left button, whatever the settings.
    dragState_ = DragState::idle;
    ambience_ = DragAmbience::off;
    dragTravel_ = 0.0;
    audio_.stopDragLoop();
    // Only the second press of a multi-click is a double click; a third is a plain click.
    playMouse(s, quiet,
              clickState == 2 ? doubleClickSampleName(s.mouseTheme)
                              : clickSampleName(s.mouseTheme, random_));
    pulseIf(s.mouseHaptics, s, quiet, QuietTarget::mouse);
}

void InteractionController::dragStart(const SoundSettings& s, QuietFlags quiet) {
    // The movement of the first drag event is not counted.
    dragState_ = DragState::dragging;
    dragTravel_ = 0.0;
    ambience_ = DragAmbience::off;
    if (s.masterEnabled && s.dragEnabled) {
        if (quiet.silencesSound(QuietTarget::drag)) {
            // Held: it fades in if the quiet ends while the drag lasts.
            ambience_ = DragAmbience::held;
        } else {
            const auto volume = static_cast<float>(s.dragVolume);
            audio_.startDragLoop(kDragLoopSample, volume, pointer_);
            ambience_ = DragAmbience::playing;
            // A quiet reported while the loop started stops it again, and the rest of this
            // event follows the new word.
            if (const QuietFlags now = quiet_.load(); now != quiet) {
                followQuiet(now);
                quiet = lastQuiet_;
            }
            if (!quiet.silencesSound(QuietTarget::drag)) {
                audio_.play(kDragStartSample, SoundCategory::drag, volume, 1.0F, pointer_);
            }
        }
    }
    dragPulse(s, quiet);
}

void InteractionController::leftRelease(const SoundSettings& s, QuietFlags quiet) {
    const bool wasDragging = dragState_ == DragState::dragging;
    dragState_ = DragState::idle;
    ambience_ = DragAmbience::off;
    dragTravel_ = 0.0;
    audio_.stopDragLoop();
    if (!wasDragging) {
        // Releasing a plain click is silent.
        return;
    }
    if (s.masterEnabled && s.dragEnabled && !quiet.silencesSound(QuietTarget::drag)) {
        audio_.play(kDragDropSample, SoundCategory::drag, static_cast<float>(s.dragVolume), 1.0F,
                    pointer_);
    }
    dragPulse(s, quiet);
}

void InteractionController::playMouse(const SoundSettings& s, QuietFlags quiet,
                                      std::string_view name) {
    if (s.masterEnabled && s.mouseEnabled && !quiet.silencesSound(QuietTarget::mouse)) {
        audio_.play(name, SoundCategory::mouse, static_cast<float>(s.mouseVolume), 1.0F, pointer_);
    }
}

void InteractionController::pulseIf(bool enabled, const SoundSettings& s, QuietFlags quiet,
                                    QuietTarget target) {
    if (s.hapticsEnabled && enabled && !quiet.silencesPulse(target)) {
        haptics_.fire(s.hapticPattern);
    }
}

void InteractionController::dragPulse(const SoundSettings& s, QuietFlags quiet) {
    if (s.hapticsEnabled && s.dragHaptics && !quiet.silencesPulse(QuietTarget::drag)) {
        pulseWithTick(haptics_, audio_, s, quiet.silencesSound(QuietTarget::drag));
    }
}

} // namespace kivo
