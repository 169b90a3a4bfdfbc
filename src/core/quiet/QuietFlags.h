#pragma once

// What is quiet now, as one word of flags: for each kind of feedback whether its sound and its
// pulse are silenced, and which reasons are present. QuietState (QuietState.h) writes the word
// on the main thread whenever a watcher reports; every input path (keys, clicks, drags, scroll,
// swipes, key releases) reads it once per event with one atomic load — no lock, no allocation,
// no system call — and leaves out what it silences.
//
// Layout of the 64-bit word (QuietFlags::bits()):
//   bits  0– 4  the sound of scroll, typing, mouse, drag, gesture feedback is silenced
//               (a pulse's tick counts as its kind's sound)
//   bits  8–12  the pulse of the same kinds is silenced
//   bits 16–47  reason i (QuietReason's case i) is present
// A word of 0 is "not quiet": everything sounds as the settings say.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace kivo {

// The kinds of feedback a quiet reason can silence, by the input they answer.
enum class QuietTarget : std::uint8_t { scroll, typing, mouse, drag, gesture };
inline constexpr std::size_t kQuietTargetCount = 5;

// Why Kivo is quiet. Each reason is present at most once; the menu, `kivo ctl status` and the
// session bus's QuietReasons list the present ones in this order. Who reports each:
//   screenLocked     the lock watcher: logind's LockedHint of the session, or the desktop's
//                    screensaver ActiveChanged(true)
//   otherSession     the lock watcher: logind says the session is not the active one (another
//                    user's session or the greeter is in front)
//   call             the call watcher: an application records from a real input device
//   game             the GameMode watcher: a game asked GameMode for its mode
//   passwordField    the focus watcher: the focused object has the password-text role
//   passwordPrompt   the focus watcher: a known password prompt's window has focus
//   application      the focus watcher: a rule of the focused application (detail: its name)
//   fullScreen       the focus watcher: a full-screen window has focus
//   notOnHeadphones  the output watcher: "Only play on headphones" and the output is not
//   notOnSpeakers    the output watcher: "Only play on speakers" and the output is not
enum class QuietReason : std::uint8_t {
    screenLocked,
    otherSession,
    call,
    game,
    passwordField,
    passwordPrompt,
    application,
    fullScreen,
    notOnHeadphones,
    notOnSpeakers,
};
inline constexpr std::size_t kQuietReasonCount = 10;

// The stable name of a reason ("screenLocked"): log lines and tests.
std::string_view toString(QuietReason reason);

// What one reason silences: a set of (kind, sound or pulse). Plain value, constexpr.
class QuietScope {
public:
    constexpr QuietScope() = default;

    // Sound and pulse of every kind: the lock screen, "everything" of a rule.
    static constexpr QuietScope everything() { return QuietScope(kSoundMask | kPulseMask); }
    // The sounds of every kind, the pulses left alone: the output is not the one wanted.
    static constexpr QuietScope allSounds() { return QuietScope(kSoundMask); }
    // Sound and pulse of the listed kinds.
    static constexpr QuietScope of(std::initializer_list<QuietTarget> targets) {
        std::uint64_t bits = 0;
        for (const QuietTarget target : targets) {
            bits |= soundBit(target) | pulseBit(target);
        }
        return QuietScope(bits);
    }

    constexpr bool silencesSound(QuietTarget target) const {
        return (bits_ & soundBit(target)) != 0;
    }
    constexpr bool silencesPulse(QuietTarget target) const {
        return (bits_ & pulseBit(target)) != 0;
    }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr std::uint64_t bits() const { return bits_; }

    constexpr QuietScope operator|(QuietScope other) const {
        return QuietScope(bits_ | other.bits_);
    }
    friend constexpr bool operator==(QuietScope, QuietScope) = default;

    static constexpr std::uint64_t soundBit(QuietTarget target) {
        return std::uint64_t{1} << static_cast<unsigned>(target);
    }
    static constexpr std::uint64_t pulseBit(QuietTarget target) {
        return std::uint64_t{1} << (kPulseShift + static_cast<unsigned>(target));
    }
    static constexpr unsigned kPulseShift = 8;
    static constexpr std::uint64_t kSoundMask = (std::uint64_t{1} << kQuietTargetCount) - 1;
    static constexpr std::uint64_t kPulseMask = kSoundMask << kPulseShift;

private:
    explicit constexpr QuietScope(std::uint64_t bits) : bits_(bits) {}
    std::uint64_t bits_ = 0;
};

// One reading of the word: what is silenced and which reasons are present.
class QuietFlags {
public:
    constexpr QuietFlags() = default;
    explicit constexpr QuietFlags(std::uint64_t bits) : bits_(bits) {}

    constexpr bool silencesSound(QuietTarget target) const {
        return (bits_ & QuietScope::soundBit(target)) != 0;
    }
    constexpr bool silencesPulse(QuietTarget target) const {
        return (bits_ & QuietScope::pulseBit(target)) != 0;
    }
    constexpr bool has(QuietReason reason) const { return (bits_ & reasonBit(reason)) != 0; }
    // True when no reason is present.
    constexpr bool none() const { return bits_ == 0; }
    constexpr std::uint64_t bits() const { return bits_; }
    friend constexpr bool operator==(QuietFlags, QuietFlags) = default;

    static constexpr unsigned kReasonShift = 16;
    static constexpr std::uint64_t reasonBit(QuietReason reason) {
        return std::uint64_t{1} << (kReasonShift + static_cast<unsigned>(reason));
    }

private:
    std::uint64_t bits_ = 0;
};

static_assert(QuietFlags::kReasonShift + kQuietReasonCount <= 48, "reasons fit bits 16-47");
static_assert(QuietScope::kPulseShift + kQuietTargetCount <= QuietFlags::kReasonShift);

// The word itself. Threads: store() only from QuietState on the main thread; load() from any
// thread, lock-free (one 64-bit atomic load; release/acquire so a reader that sees a word also
// sees everything the main thread did before storing it).
class QuietWord {
public:
    QuietFlags load() const { return QuietFlags(word_.load(std::memory_order_acquire)); }
    void store(QuietFlags flags) { word_.store(flags.bits(), std::memory_order_release); }

private:
    std::atomic<std::uint64_t> word_{0};
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
};

// The word of a run nothing can make quiet (`kivo replay`, tests): always 0.
const QuietWord& neverQuiet();

} // namespace kivo
