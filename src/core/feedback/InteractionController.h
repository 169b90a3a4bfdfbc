#pragma once

#include "core/feedback/DragState.h"
#include "core/feedback/HapticEngine.h"
#include "core/model/InteractionEvent.h"
#include "core/ports/SoundPlayer.h"
#include "core/quiet/QuietFlags.h"
#include "core/settings/SettingsSnapshot.h"
#include "core/soundpack/TypingPackSelection.h"
#include "core/util/Random.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace kivo {

// Feedback for the keyboard and the mouse: a key sound (and optionally a pulse) per key press,
// a click sound and pulse per button press, and for a left-button drag a start sound, the
// looping ambience, a pulse with tick every 40 points of travel and a drop sound on release.
// Every sound carries its place for spatial sound: a key's across the keyboard
// (keyboardPosition), a mouse or drag sound's the pointer's across the screen; ticks sit in the
// middle.
//
// A pack's sounds play at its level: the gain its import measured (PackLevel.h), which brings
// its presses to the built-in profiles' loudness, and the user's Level for it (typingPackLevel,
// ±12 dB).
//
// With Variation (typingVariation) each key's sound gets its own fixed pitch and level offset
// and a small draw per press, its release too (KeyVariation.h); off, sounds play as recorded.
//
// Key releases (keyUp) play the release sound of what the key's last press played, when
// keyReleaseSounds allows it (KeyReleaseSounds): a pack's release takes while a pack is
// selected (its key's, else its default's, else none), else the release of the built-in take
// the press played, once those are loaded. A press that made no sound (typing off, quiet, an
// ignored repeat's key held since) leaves its release silent too; a release never pulses.
//
// Quiet (QuietFlags.h): every event reads the quiet word once; a kind it silences makes no
// sound or no pulse, while the drag state machine keeps running. A change of the word is
// followed at the next event, and right after the controller starts the ambience itself (the
// main thread may have stopped it for quiet in between): the ambience of a held drag stops
// while drags are quiet and fades in again, with no start sound, when they no longer are.
//
// Threads: `handle` runs on the input thread only, one event at a time; the drag state and
// travel are touched by no other thread and have no lock. The snapshot lock is held only for
// its copy. A drag move below 40 points takes no lock, reads no settings and allocates nothing
// (its one atomic load of the quiet word included). `random` belongs to this controller
// (variant choice and key gain) and to its thread.
class InteractionController {
public:
    static constexpr double kDragPulseSpacing = 40.0; // points of travel per drag pulse
    static constexpr float kKeyGainMin = 0.85F;
    static constexpr float kKeyGainMax = 1.0F;

    // `pack` (optional) is the selected keyboard sound pack: a key plays its sound there when
    // it has one, else the pack's default, else the profile's sample. `quiet` is the word
    // QuietState publishes (it must outlive the controller). `builtInReleases` (optional) turns
    // true once the built-in profiles' release takes are in the player's cache; until then (and
    // without it) the built-in profile's releases stay silent rather than play the fallback.
    InteractionController(SoundPlayer& audio, HapticEngine& haptics,
                          const SettingsSnapshot& settings, Random& random,
                          const TypingPackSelection* pack = nullptr,
                          const QuietWord& quiet = neverQuiet(),
                          const std::atomic<bool>* builtInReleases = nullptr);
    InteractionController(const InteractionController&) = delete;
    InteractionController& operator=(const InteractionController&) = delete;

    // Consumes one key or mouse event. Input thread only.
    void handle(const InteractionEvent& event);

    DragState dragState() const { return dragState_; }
    DragAmbience dragAmbience() const { return ambience_; }
    double dragTravel() const { return dragTravel_; } // points since the last drag pulse

private:
    void followQuiet(QuietFlags quiet);
    void dragMove(double dx, double dy, QuietFlags quiet);
    void keyPress(const SoundSettings& s, QuietFlags quiet, KeyCode keyCode, bool isRepeat);
    void keyRelease(const SoundSettings& s, QuietFlags quiet, KeyCode keyCode);
    // The linear level of a pack's sounds: its measured gain and the user's Level for it.
    static float packLevel(const PackKeyMap& keys, const SoundSettings& s);
    // How much a key varies (KeyVariation.h): the setting, and for a pack's sound its random
    // pitch; `keys` is null for a built-in sound.
    static float variation(const SoundSettings& s, const PackKeyMap* keys);
    void leftPress(const SoundSettings& s, QuietFlags quiet, std::int64_t clickState);
    void dragStart(const SoundSettings& s, QuietFlags quiet);
    void leftRelease(const SoundSettings& s, QuietFlags quiet);
    void playMouse(const SoundSettings& s, QuietFlags quiet, std::string_view name);
    void pulseIf(bool enabled, const SoundSettings& s, QuietFlags quiet, QuietTarget target);
    void dragPulse(const SoundSettings& s, QuietFlags quiet);

    SoundPlayer& audio_;
    HapticEngine& haptics_;
    const SettingsSnapshot& settings_;
    Random& random_;
    const TypingPackSelection* pack_;
    const QuietWord& quiet_;
    const std::atomic<bool>* builtInReleases_;
    // Per key code: what its last press played, for its release. kPressSilent, kPressFromPack,
    // or 1 + the built-in TypingTake (SoundNames.h).
    static constexpr std::uint8_t kPressSilent = 0;
    static constexpr std::uint8_t kPressFromPack = 0xFF;
    std::array<std::uint8_t, key::max + 1> pressed_{};
    QuietFlags lastQuiet_; // the word as this controller last followed it
    DragState dragState_ = DragState::idle;
    DragAmbience ambience_ = DragAmbience::off;
    double dragTravel_ = 0.0;
    Placement pointer_; // the pointer's place at the last button event
};

} // namespace kivo
