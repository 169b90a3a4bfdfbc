#pragma once

#include "core/input/ClickCounter.h"
#include "core/model/InteractionEvent.h"
#include "core/model/KeyCodes.h"
#include "core/model/ScrollEvent.h"
#include "core/ports/Clock.h"
#include "core/ports/InputDetector.h"
#include "core/ports/InputSource.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace kivo {

// Turns the raw events of an input source into the ScrollEvent / InteractionEvent records the
// controllers take, and hands each synchronously to the installed callback:
// - scroll: the dominant axis (axis 1, vertical, wins ties; lines and points chosen
//   independently), signs as the Mac reports them (positive = up / left), phases began /
//   changed / ended per device for finger and continuous scrolling, none for wheels;
// - keys (keyRole of KeyCodes.h): typing keys' presses and repeats become keyDown with their
//   evdev code, their releases keyUp; a modifier change after which the key's modifier is held
//   on some keyboard (and every Caps Lock press) becomes specialKeyDown; media and
//   special-function presses and repeats become specialKeyDown; their releases, and those of
//   the modifiers, give nothing;
// - buttons: left press with its click count, left release, right press, other press;
// - motion: mouseDragged while the left button is held; always tracked for click counting and
//   for the pointer's place across the desktop, which button events carry (screenX).
//
// Threads: every call on the input thread (it is the detector's InputSink). Reads the two
// callbacks through the references it was given; they must not change while events flow.
class RawInputConverter final : public InputSink {
public:
    RawInputConverter(const Clock& clock, const ScrollCallback& onScroll,
                      const InteractionCallback& onInteraction);

    void onScroll(const RawScroll& raw) override;
    void onKey(const RawKey& raw) override;
    void onButton(const RawButton& raw) override;
    void onMotion(const RawMotion& raw) override;
    void onDevice(const RawDevice& raw) override;
    void onPointerPosition(const RawPointerPosition& position) override;

    // Where the pointer is across the desktop as mouse events report it (0 left edge … 1 right
    // edge): the last absolute place a source reported, moved on by relative motion since and
    // held inside the desktop. Sources with relative motion only (evdev) start it in the middle;
    // their motion is scaled by the desktop's width (setDesktopWidth, else kAssumedScreenWidth)
    // and pushing the pointer to an edge brings the two back in step there.
    double screenX() const { return pointerFraction_; }
    static constexpr double kAssumedScreenWidth = 1920.0; // px
    // The desktop's width in the pixels relative motion is counted in, for sources that report
    // no absolute place. Any thread (the application follows its screens on the main thread);
    // a width that is not a positive finite number is ignored.
    void setDesktopWidth(double px);

    // Forgets held keys and buttons and scroll sequences (a fresh installation).
    void reset();

    // The modifiers currently held on any keyboard: bit modifierFlag(m) for each held m.
    std::uint32_t modifierFlags() const;

private:
    struct HeldKey {
        InputDeviceId device;
        KeyCode code;
        Modifier modifier;
    };

    void deliver(const InteractionEvent& event) const;
    // A button event stamped with the pointer's place (screenX); drag moves and keys go without.
    InteractionEvent atPointer(InteractionEvent event) const;
    bool inScrollSequence(InputDeviceId device) const;
    void setScrollSequence(InputDeviceId device, bool active);
    void forgetDevice(InputDeviceId device);

    const Clock& clock_;
    const ScrollCallback& onScroll_;
    const InteractionCallback& onInteraction_;

    std::vector<InputDeviceId> scrolling_; // devices inside a finger / continuous sequence
    std::vector<HeldKey> heldModifiers_;
    bool leftHeld_ = false;
    InputDeviceId leftDevice_ = 0;
    double pointerX_ = 0.0; // px, sum of all motion
    double pointerY_ = 0.0;
    double pointerFraction_ = 0.5; // screenX(), 0 … 1
    double absoluteWidth_ = 0.0;   // px of the last absolute report; 0 while none came
    std::atomic<double> desktopWidth_{kAssumedScreenWidth}; // px, for relative-only sources
    ClickCounter clicks_;
};

// The bit of a modifier in RawInputConverter::modifierFlags().
std::uint32_t modifierFlag(Modifier modifier);

} // namespace kivo
