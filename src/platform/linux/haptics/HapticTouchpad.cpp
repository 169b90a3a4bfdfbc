#include "platform/linux/haptics/HapticTouchpad.h"

#include "core/util/MainThread.h"
#include "platform/linux/haptics/HapticEffects.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace kivo::haptics {

namespace {

constexpr std::size_t kLongBits = 8 * sizeof(unsigned long);

template <std::size_t Bits> struct BitArray {
    unsigned long words[(Bits + kLongBits - 1) / kLongBits]{};
    bool test(unsigned bit) const {
        return bit < Bits && ((words[bit / kLongBits] >> (bit % kLongBits)) & 1ul) != 0;
    }
};

bool hasProperty(int fd, unsigned property) {
    BitArray<INPUT_PROP_CNT> bits;
    return ioctl(fd, EVIOCGPROP(sizeof(bits.words)), bits.words) >= 0 && bits.test(property);
}

bool hasForceFeedback(int fd, unsigned effectType) {
    BitArray<FF_CNT> bits;
    return ioctl(fd, EVIOCGBIT(EV_FF, sizeof(bits.words)), bits.words) >= 0 &&
           bits.test(effectType);
}

std::string deviceName(int fd) {
    char name[256] = {};
    if (ioctl(fd, EVIOCGNAME(sizeof(name) - 1), name) < 0) {
        return "unnamed touchpad";
    }
    return name;
}

std::size_t indexOf(HapticPattern pattern) {
    return static_cast<std::size_t>(pattern);
}

} // namespace

const char* toString(HapticTouchpad::Probe probe) {
    switch (probe) {
    case HapticTouchpad::Probe::ready:
        return "ready";
    case HapticTouchpad::Probe::notHaptic:
        return "notHaptic";
    case HapticTouchpad::Probe::refused:
        return "refused";
    }
    return "?";
}

const char* toString(HapticTouchpad::Play play) {
    switch (play) {
    case HapticTouchpad::Play::played:
        return "played";
    case HapticTouchpad::Play::busy:
        return "busy";
    case HapticTouchpad::Play::gone:
        return "gone";
    }
    return "?";
}

HapticTouchpad::Opened HapticTouchpad::open(const std::string& devnode) {
    assertMainThread();
    // Write access is what force feedback needs (EVIOCSFF, EV_FF writes); this file never
    // reads, so opening it takes nothing from the input readers.
    const int fd = ::open(devnode.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A node we may not write is not known to be haptic; only say more once it is.
        return {Probe::notHaptic, nullptr, std::strerror(errno)};
    }
    if (!hasProperty(fd, INPUT_PROP_HAPTIC_TOUCHPAD) || !hasForceFeedback(fd, FF_HAPTIC)) {
        ::close(fd);
        return {Probe::notHaptic, nullptr, {}};
    }
    std::unique_ptr<HapticTouchpad> touchpad(new HapticTouchpad(fd, devnode, deviceName(fd)));
    for (HapticPattern pattern :
         {HapticPattern::generic, HapticPattern::alignment, HapticPattern::levelChange}) {
        if (auto uploaded = touchpad->upload(pattern); !uploaded) {
            // The destructor removes what was uploaded.
            return {Probe::refused, nullptr, uploaded.error()};
        }
    }
    return {Probe::ready, std::move(touchpad), {}};
}

Result<void> HapticTouchpad::upload(HapticPattern pattern) {
    const HapticWaveform wanted = waveformFor(pattern);
    ff_effect effect = makeHapticEffect(wanted);
    if (ioctl(fd_, EVIOCSFF, &effect) >= 0) {
        effectIds_[indexOf(pattern)] = effect.id;
        return {};
    }
    int why = errno;
    // A pad that lists only some waveforms answers EINVAL for the others: offer a click.
    if (why == EINVAL && wanted.usage != kWaveformClick) {
        effect = makeHapticEffect(fallbackWaveform(wanted));
        if (ioctl(fd_, EVIOCSFF, &effect) >= 0) {
            effectIds_[indexOf(pattern)] = effect.id;
            return {};
        }
        why = errno;
    }
    return fail(std::strerror(why));
}

HapticTouchpad::Play HapticTouchpad::play(HapticPattern pattern) {
    assertMainThread();
    const int id = effectIds_[indexOf(pattern)];
    input_event event{};
    event.type = EV_FF;
    event.code = static_cast<decltype(event.code)>(id);
    event.value = 1; // play once
    const ssize_t written = ::write(fd_, &event, sizeof(event));
    if (written == static_cast<ssize_t>(sizeof(event))) {
        return Play::played;
    }
    if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
        return Play::busy;
    }
    return Play::gone;
}

HapticTouchpad::~HapticTouchpad() {
    assertMainThread();
    for (int id : effectIds_) {
        if (id >= 0) {
            ioctl(fd_, EVIOCRMFF, id); // fails harmlessly on an unplugged pad
        }
    }
    ::close(fd_);
}

} // namespace kivo::haptics
