#include "core/input/RawInputConverter.h"

#include "core/model/KeyCodes.h"

#include <algorithm>
#include <cmath>

namespace kivo {
namespace {

constexpr std::uint32_t kBtnLeft = 0x110;
constexpr std::uint32_t kBtnRight = 0x111;
constexpr std::uint32_t kBtnLastMouse = 0x11f; // BTN_SIDE, BTN_EXTRA, BTN_FORWARD, BTN_BACK, …

constexpr double kV120PerLine = 120.0;

// Axis 2 only when strictly larger in magnitude: axis 1 wins ties.
double dominant(double axis1, double axis2) {
    return std::fabs(axis2) > std::fabs(axis1) ? axis2 : axis1;
}

} // namespace

std::uint32_t modifierFlag(Modifier modifier) {
    return 1U << static_cast<unsigned>(modifier);
}

RawInputConverter::RawInputConverter(const Clock& clock, const ScrollCallback& onScroll,
                                     const InteractionCallback& onInteraction)
    : clock_(clock), onScroll_(onScroll), onInteraction_(onInteraction) {
    scrolling_.reserve(8);
    heldModifiers_.reserve(16);
}

void RawInputConverter::reset() {
    scrolling_.clear();
    heldModifiers_.clear();
    leftHeld_ = false;
    clicks_ = ClickCounter();
}

std::uint32_t RawInputConverter::modifierFlags() const {
    std::uint32_t flags = 0;
    for (const HeldKey& held : heldModifiers_) {
        flags |= modifierFlag(held.modifier);
    }
    return flags;
}

InteractionEvent RawInputConverter::atPointer(InteractionEvent event) const {
    event.screenX = screenX();
    return event;
}

void RawInputConverter::deliver(const InteractionEvent& event) const {
    if (onInteraction_) {
        onInteraction_(event);
    }
}

bool RawInputConverter::inScrollSequence(InputDeviceId device) const {
    return std::find(scrolling_.begin(), scrolling_.end(), device) != scrolling_.end();
}

void RawInputConverter::setScrollSequence(InputDeviceId device, bool active) {
    auto it = std::find(scrolling_.begin(), scrolling_.end(), device);
    if (active && it == scrolling_.end()) {
        scrolling_.push_back(device);
    } else if (!active && it != scrolling_.end()) {
        scrolling_.erase(it);
    }
}

void RawInputConverter::onScroll(const RawScroll& raw) {
    ScrollEvent event;
    if (raw.source == ScrollSourceKind::wheel) {
        event.isContinuous = false;
        event.phase = scroll_phase::none;
    } else {
        event.isContinuous = true;
        const bool inSequence = inScrollSequence(raw.device);
        if (raw.stop) {
            if (!inSequence) {
                return; // a second axis' stop, or a stop without a sequence: nothing ended
            }
            setScrollSequence(raw.device, false);
            event.phase = scroll_phase::ended;
        } else if (inSequence) {
            event.phase = scroll_phase::changed;
        } else if (raw.vertical == 0.0 && raw.horizontal == 0.0) {
            return; // no movement yet: a sequence begins with the first non-zero event
        } else {
            setScrollSequence(raw.device, true);
            event.phase = scroll_phase::began;
        }
    }
    if (!onScroll_) {
        return;
    }
    // The devices report positive for down / right; the Mac's deltas are positive for up / left.
    const double lines1 = -raw.v120Vertical / kV120PerLine;
    const double lines2 = -raw.v120Horizontal / kV120PerLine;
    event.timestamp = clock_.now();
    event.lineDelta = dominant(lines1, lines2);
    event.pixelDelta = dominant(-raw.vertical, -raw.horizontal);
    event.momentumPhase = 0;
    onScroll_(event);
}

void RawInputConverter::onKey(const RawKey& raw) {
    switch (keyRole(raw.code)) {
    case KeyRole::notAKey:
        return;
    case KeyRole::typing:
        // 1 press, 2 auto-repeat, 0 release.
        deliver(raw.value != 0
                    ? InteractionEvent::keyDown(static_cast<KeyCode>(raw.code), raw.value == 2)
                    : InteractionEvent::keyUp(static_cast<KeyCode>(raw.code)));
        return;
    case KeyRole::special:
        // A held media key sounds on each repeat too: it keeps stepping the volume or the light.
        if (raw.value != 0) {
            deliver(InteractionEvent::specialKeyDown());
        }
        return;
    case KeyRole::capsLock:
        // Every press toggles the lock: one change per press and release.
        if (raw.value == 1) {
            deliver(InteractionEvent::specialKeyDown());
        }
        return;
    case KeyRole::modifier:
        break;
    }
    if (raw.value == 2) {
        return; // a held modifier repeats on evdev; what is held does not change
    }
    const auto code = static_cast<KeyCode>(raw.code);
    const Modifier modifier = *modifierOf(code);
    const bool pressed = raw.value == 1;
    auto held = std::find_if(heldModifiers_.begin(), heldModifiers_.end(), [&](const HeldKey& k) {
        return k.device == raw.device && k.code == code;
    });
    if (pressed && held == heldModifiers_.end()) {
        heldModifiers_.push_back({raw.device, code, modifier});
    } else if (!pressed && held != heldModifiers_.end()) {
        heldModifiers_.erase(held);
    }
    // A change counts as a press when the key's modifier is held after it, on any keyboard:
    // releasing one of two held Shift keys therefore counts too.
    if ((modifierFlags() & modifierFlag(modifier)) != 0) {
        deliver(InteractionEvent::specialKeyDown());
    }
}

void RawInputConverter::onButton(const RawButton& raw) {
    if (raw.code < kBtnLeft || raw.code > kBtnLastMouse) {
        return;
    }
    if (!raw.pressed) {
        if (raw.code == kBtnLeft) {
            leftHeld_ = false;
            deliver(atPointer(InteractionEvent::leftMouseUp()));
        }
        return;
    }
    const std::int64_t clickState = clicks_.press(raw.code, clock_.now(), pointerX_, pointerY_);
    if (raw.code == kBtnLeft) {
        leftHeld_ = true;
        leftDevice_ = raw.device;
        deliver(atPointer(InteractionEvent::leftMouseDown(clickState)));
    } else if (raw.code == kBtnRight) {
        deliver(atPointer(InteractionEvent::rightMouseDown()));
    } else { // middle, side, extra, forward, back, task
        deliver(atPointer(InteractionEvent::otherMouseDown()));
    }
}

void RawInputConverter::onMotion(const RawMotion& raw) {
    pointerX_ += raw.dx;
    pointerY_ += raw.dy;
    const double width =
        absoluteWidth_ > 0.0 ? absoluteWidth_ : desktopWidth_.load(std::memory_order_relaxed);
    pointerFraction_ = std::clamp(pointerFraction_ + raw.dx / width, 0.0, 1.0);
    if (leftHeld_) {
        deliver(InteractionEvent::mouseDragged(raw.dx, raw.dy));
    }
}

void RawInputConverter::onPointerPosition(const RawPointerPosition& position) {
    if (!(position.screenWidth > 0.0) || !std::isfinite(position.screenWidth) ||
        !std::isfinite(position.x)) {
        return; // nothing usable: keep following the relative motion
    }
    absoluteWidth_ = position.screenWidth;
    pointerFraction_ = std::clamp(position.x / position.screenWidth, 0.0, 1.0);
}

void RawInputConverter::setDesktopWidth(double px) {
    if (px > 0.0 && std::isfinite(px)) {
        desktopWidth_.store(px, std::memory_order_relaxed);
    }
}

void RawInputConverter::forgetDevice(InputDeviceId device) {
    setScrollSequence(device, false);
    std::erase_if(heldModifiers_, [&](const HeldKey& k) { return k.device == device; });
    if (leftHeld_ && leftDevice_ == device) {
        leftHeld_ = false; // its release can no longer come
    }
}

void RawInputConverter::onDevice(const RawDevice& raw) {
    // A device that comes back starts afresh: its next scroll begins a sequence.
    forgetDevice(raw.device);
}

} // namespace kivo
