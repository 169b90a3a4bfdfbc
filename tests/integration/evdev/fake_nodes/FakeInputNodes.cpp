// The interposed system calls and libudev functions behind FakeInputNodes. Every function here
// first asks whether its argument (path, descriptor, device number, udev device) belongs to a
// fake device and otherwise forwards to the next definition (libc, libudev) unchanged.

#include "FakeInputNodes.h"

#include "platform/linux/haptics/HapticTouchpadAbi.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>

struct udev;
struct udev_device;

namespace kivo::test {
namespace {

constexpr unsigned fakeMajor = 13;
constexpr unsigned firstFakeMinor = 4000;

template <std::size_t Bits> struct BitSet {
    std::array<unsigned char, (Bits + 7) / 8> bytes{};
    void set(unsigned bit, bool on = true) {
        if (bit >= Bits) {
            return;
        }
        if (on) {
            bytes[bit / 8] = static_cast<unsigned char>(bytes[bit / 8] | (1u << (bit % 8)));
        } else {
            bytes[bit / 8] = static_cast<unsigned char>(bytes[bit / 8] & ~(1u << (bit % 8)));
        }
    }
    bool test(unsigned bit) const { return bit < Bits && (bytes[bit / 8] >> (bit % 8)) & 1u; }
};

struct Device {
    FakeDeviceDescriptor descriptor;
    std::string devnode;
    std::string sysname;
    std::string syspath;
    dev_t devnum = 0;
    bool unplugged = false;
    int grabAttempts = 0;
    int openLimit = 1 << 20;
    int lastOpenFlags = 0;
    BitSet<EV_CNT> types;
    BitSet<KEY_CNT> keyBits;
    BitSet<REL_CNT> relBits;
    BitSet<ABS_CNT> absBits;
    BitSet<INPUT_PROP_CNT> propBits;
    BitSet<KEY_CNT> keyState;
    std::array<input_absinfo, ABS_CNT> abs{};
    int currentSlot = 0;
    std::map<std::uint16_t, std::vector<std::int32_t>> slotValues; // ABS_MT_* code -> per slot
    std::map<int, int> writeEnds; // read end handed out -> write end kept here
    std::set<int> writable;       // handed-out descriptors opened for writing
    std::set<int> writeOnly;      // ... of which no reader (not in writeEnds)
    BitSet<FF_CNT> ffBits;
    int refuseError = 0;
    std::uint16_t refuseUsage = 0;
    int nextEffectId = 0;
    struct HeldEffect {
        FakeEffect effect;
        int owner = -1; // the descriptor that uploaded it
    };
    std::vector<HeldEffect> effects;
    int uploads = 0;
    int removals = 0;
    std::vector<FakeEvent> written;
};

struct FakeUdevDevice {
    struct udev* owner = nullptr;
    int device = 0;
    int refs = 1;
};

struct Registry {
    std::mutex lock;
    std::condition_variable openFilesChanged;
    std::vector<std::unique_ptr<Device>> devices;
    std::map<int, int> fdToDevice; // open read ends
    std::set<FakeUdevDevice*> udevDevices;
};

Registry& registry() {
    static Registry* r = new Registry(); // never destroyed: interposed calls can come late
    return *r;
}

template <typename Fn> Fn nextDefinition(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "fake input nodes: no next definition of %s\n", name);
        std::abort();
    }
    return reinterpret_cast<Fn>(symbol);
}

#define KIVO_NEXT(name, type)                                                                      \
    static const auto real_##name = ::kivo::test::nextDefinition<type>(#name)

// Closes a descriptor of our own without passing through the interposed close(), which takes
// the registry lock that the caller already holds.
void closeOwn(int fd) {
    KIVO_NEXT(close, int (*)(int));
    real_close(fd);
}

// Writes to a pipe of our own past the interposed write(), which takes the registry lock.
ssize_t writeOwn(int fd, const void* data, std::size_t bytes) {
    KIVO_NEXT(write, ssize_t(*)(int, const void*, size_t));
    return real_write(fd, data, bytes);
}

Device* deviceByPath(Registry& r, const char* path) {
    if (path == nullptr) {
        return nullptr;
    }
    for (auto& d : r.devices) {
        if (d->devnode == path) {
            return d.get();
        }
    }
    return nullptr;
}

Device* deviceByFd(Registry& r, int fd) {
    auto found = r.fdToDevice.find(fd);
    return found == r.fdToDevice.end() ? nullptr : r.devices[found->second].get();
}

int deviceIndexByDevnum(Registry& r, dev_t devnum) {
    for (std::size_t i = 0; i < r.devices.size(); ++i) {
        if (r.devices[i]->devnum == devnum) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int deviceIndexBySyspath(Registry& r, const char* syspath) {
    for (std::size_t i = 0; syspath != nullptr && i < r.devices.size(); ++i) {
        if (r.devices[i]->syspath == syspath) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

FakeUdevDevice* fakeUdev(Registry& r, struct udev_device* device) {
    auto* candidate = reinterpret_cast<FakeUdevDevice*>(device);
    return r.udevDevices.count(candidate) != 0 ? candidate : nullptr;
}

// Follows one event into the device state as the kernel's input core would.
void applyToState(Device& d, const FakeEvent& e) {
    if (e.type == EV_KEY && e.value != 2) {
        d.keyState.set(e.code, e.value != 0);
    } else if (e.type == EV_ABS && e.code < ABS_CNT) {
        if (e.code == ABS_MT_SLOT) {
            d.currentSlot = e.value;
        } else if (e.code >= ABS_MT_SLOT && d.descriptor.slots > 0 && d.currentSlot >= 0 &&
                   d.currentSlot < d.descriptor.slots) {
            d.slotValues[e.code][static_cast<std::size_t>(d.currentSlot)] = e.value;
        }
        d.abs[e.code].value = e.value;
    }
}

void writeToReaders(Device& d, const std::vector<input_event>& events) {
    const auto bytes = events.size() * sizeof(input_event);
    for (auto& [readEnd, writeEnd] : d.writeEnds) {
        const auto written = writeOwn(writeEnd, events.data(), bytes);
        if (written != static_cast<ssize_t>(bytes)) {
            std::fprintf(stderr, "fake input nodes: reader queue of %s overflowed\n",
                         d.devnode.c_str());
            std::abort();
        }
    }
}

input_event makeEvent(std::uint64_t timeUs, std::uint16_t type, std::uint16_t code,
                      std::int32_t value) {
    input_event ev{};
    ev.input_event_sec = static_cast<decltype(ev.input_event_sec)>(timeUs / 1000000u);
    ev.input_event_usec = static_cast<decltype(ev.input_event_usec)>(timeUs % 1000000u);
    ev.type = type;
    ev.code = code;
    ev.value = value;
    return ev;
}

void fillStat(const Device& d, struct stat* st) {
    std::memset(st, 0, sizeof(*st));
    st->st_mode = S_IFCHR | 0660;
    st->st_rdev = d.devnum;
    st->st_nlink = 1;
}

int openFake(const char* path, int flags, bool& handled) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    Device* d = deviceByPath(r, path);
    handled = d != nullptr;
    if (d == nullptr) {
        return -1;
    }
    if (d->unplugged) {
        errno = ENOENT;
        return -1;
    }
    if (static_cast<int>(d->writeEnds.size() + d->writeOnly.size()) >= d->openLimit) {
        errno = EBUSY;
        return -1;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return -1;
    }
    if ((flags & O_NONBLOCK) != 0) {
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    }
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const int access = flags & O_ACCMODE;
    if (access != O_RDONLY) {
        d->writable.insert(fds[0]);
    }
    if (access == O_WRONLY) {
        closeOwn(fds[1]); // nothing is ever queued for a file that cannot read
        d->writeOnly.insert(fds[0]);
    } else {
        d->writeEnds[fds[0]] = fds[1];
    }
    d->lastOpenFlags = flags;
    r.fdToDevice[fds[0]] = deviceIndexByDevnum(r, d->devnum);
    r.openFilesChanged.notify_all();
    return fds[0];
}

// Copies a bit set into the caller's buffer as EVIOCGBIT and friends do; returns the length.
template <std::size_t Bits> int copyBits(const BitSet<Bits>& bits, void* arg, unsigned size) {
    const auto n = std::min<std::size_t>(size, bits.bytes.size());
    std::memset(arg, 0, size);
    std::memcpy(arg, bits.bytes.data(), n);
    return static_cast<int>(n);
}

int copyString(const std::string& s, void* arg, unsigned size) {
    if (size == 0) {
        return 0;
    }
    const auto n = std::min<std::size_t>(s.size() + 1, size);
    std::memcpy(arg, s.c_str(), n);
    static_cast<char*>(arg)[n - 1] = '\0';
    return static_cast<int>(n);
}

int answerIoctl(Device& d, int fd, unsigned long request, void* arg) {
    if (d.unplugged) {
        errno = ENODEV;
        return -1;
    }
    const unsigned type = _IOC_TYPE(request);
    const unsigned nr = _IOC_NR(request);
    const unsigned size = _IOC_SIZE(request);
    if (type != 'E') {
        errno = ENOTTY;
        return -1;
    }
    if (nr >= 0x20 && nr < 0x20 + EV_CNT && _IOC_DIR(request) == _IOC_READ) { // EVIOCGBIT
        static const BitSet<KEY_CNT> none;
        switch (nr - 0x20) {
        case 0:
            return copyBits(d.types, arg, size);
        case EV_KEY:
            return copyBits(d.keyBits, arg, size);
        case EV_REL:
            return copyBits(d.relBits, arg, size);
        case EV_ABS:
            return copyBits(d.absBits, arg, size);
        case EV_FF:
            return copyBits(d.ffBits, arg, size);
        default:
            return copyBits(none, arg, size);
        }
    }
    if (nr >= 0x40 && nr < 0x40 + ABS_CNT && _IOC_DIR(request) == _IOC_READ) { // EVIOCGABS
        auto info = d.abs[nr - 0x40];
        if (nr - 0x40 >= ABS_MT_SLOT + 1 && d.descriptor.slots > 0) {
            // The kernel reports the value of the current slot for ABS_MT_* axes.
            auto values = d.slotValues.find(static_cast<std::uint16_t>(nr - 0x40));
            if (values != d.slotValues.end() && d.currentSlot >= 0 &&
                d.currentSlot < d.descriptor.slots) {
                info.value = values->second[static_cast<std::size_t>(d.currentSlot)];
            }
        }
        std::memcpy(arg, &info, std::min<std::size_t>(size, sizeof(info)));
        return 0;
    }
    switch (nr) {
    case 0x01: { // EVIOCGVERSION
        const int version = EV_VERSION;
        std::memcpy(arg, &version, sizeof(version));
        return 0;
    }
    case 0x02: { // EVIOCGID
        input_id id{d.descriptor.bustype, d.descriptor.vendor, d.descriptor.product, 1};
        std::memcpy(arg, &id, sizeof(id));
        return 0;
    }
    case 0x03: { // EVIOCGREP
        const unsigned int rep[2] = {250, 33};
        std::memcpy(arg, rep, sizeof(rep));
        return 0;
    }
    case 0x06: // EVIOCGNAME
        return copyString(d.descriptor.name, arg, size);
    case 0x07: // EVIOCGPHYS
        return copyString("kivo-fake/input0", arg, size);
    case 0x08: // EVIOCGUNIQ
        errno = ENOENT;
        return -1;
    case 0x09: // EVIOCGPROP
        return copyBits(d.propBits, arg, size);
    case 0x0a: { // EVIOCGMTSLOTS: {u32 code; s32 values[]}
        std::uint32_t code = 0;
        std::memcpy(&code, arg, sizeof(code));
        auto* values = reinterpret_cast<std::int32_t*>(static_cast<char*>(arg) + sizeof(code));
        const auto count = (size - sizeof(code)) / sizeof(std::int32_t);
        auto found = d.slotValues.find(static_cast<std::uint16_t>(code));
        for (std::size_t i = 0; i < count; ++i) {
            values[i] =
                (found != d.slotValues.end() && i < found->second.size()) ? found->second[i] : 0;
        }
        return 0;
    }
    case 0x18: // EVIOCGKEY
        return copyBits(d.keyState, arg, size);
    case 0x19:   // EVIOCGLED
    case 0x1a:   // EVIOCGSND
    case 0x1b: { // EVIOCGSW
        static const BitSet<KEY_CNT> none;
        return copyBits(none, arg, size);
    }
    case 0x80: { // EVIOCSFF
        if (d.writable.count(fd) == 0) {
            errno = EACCES;
            return -1;
        }
        ff_effect effect{};
        std::memcpy(&effect, arg, sizeof(effect));
        if (!d.ffBits.test(effect.type)) {
            errno = EINVAL;
            return -1;
        }
        ff_haptic_effect haptic{};
        std::memcpy(&haptic, &effect.u, sizeof(haptic));
        if (d.refuseError != 0 && (d.refuseUsage == 0 || (effect.type == FF_HAPTIC &&
                                                          haptic.hid_usage == d.refuseUsage))) {
            errno = d.refuseError;
            return -1;
        }
        effect.id = static_cast<std::int16_t>(d.nextEffectId++);
        std::memcpy(arg, &effect, sizeof(effect));
        d.effects.push_back({{effect.id, effect.type, haptic.hid_usage, haptic.intensity}, fd});
        ++d.uploads;
        return 0;
    }
    case 0x81: { // EVIOCRMFF: the effect id is the argument itself
        const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(arg));
        const auto held = std::find_if(d.effects.begin(), d.effects.end(), [&](const auto& e) {
            return e.effect.id == id && e.owner == fd;
        });
        if (held == d.effects.end()) {
            errno = EINVAL;
            return -1;
        }
        d.effects.erase(held);
        ++d.removals;
        return 0;
    }
    case 0x84: { // EVIOCGEFFECTS
        const int effects = d.ffBits.test(FF_HAPTIC) ? 16 : 0;
        std::memcpy(arg, &effects, sizeof(effects));
        return 0;
    }
    case 0x90: // EVIOCGRAB
        ++d.grabAttempts;
        return 0;
    case 0xa0: // EVIOCSCLOCKID
        return 0;
    default:
        errno = EINVAL;
        return -1;
    }
}

} // namespace

int FakeInputNodes::add(const FakeDeviceDescriptor& descriptor) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    auto d = std::make_unique<Device>();
    const int index = static_cast<int>(r.devices.size());
    const unsigned minor = firstFakeMinor + static_cast<unsigned>(index);
    d->descriptor = descriptor;
    d->sysname = "event" + std::to_string(minor);
    d->devnode = "/dev/input/" + d->sysname;
    d->syspath = "/sys/devices/virtual/input/input" + std::to_string(minor) + "/" + d->sysname;
    d->devnum = makedev(fakeMajor, minor);
    d->types.set(EV_SYN);
    for (auto [type, code] : descriptor.codes) {
        d->types.set(type);
        if (type == EV_KEY) {
            d->keyBits.set(code);
        } else if (type == EV_REL) {
            d->relBits.set(code);
        }
    }
    for (const auto& axis : descriptor.axes) {
        d->types.set(EV_ABS);
        d->absBits.set(axis.code);
        auto& info = d->abs[axis.code];
        info.minimum = axis.minimum;
        info.maximum = axis.maximum;
        info.resolution = axis.resolution;
        info.value = axis.value;
        if (axis.code > ABS_MT_SLOT && descriptor.slots > 0) {
            d->slotValues[axis.code].assign(static_cast<std::size_t>(descriptor.slots),
                                            axis.code == ABS_MT_TRACKING_ID ? -1 : 0);
        }
    }
    if (descriptor.slots > 0) {
        d->types.set(EV_ABS);
        d->absBits.set(ABS_MT_SLOT);
        d->abs[ABS_MT_SLOT].maximum = descriptor.slots - 1;
    }
    for (auto prop : descriptor.properties) {
        d->propBits.set(prop);
    }
    for (auto effect : descriptor.forceFeedback) {
        d->types.set(EV_FF);
        d->ffBits.set(effect);
    }
    r.devices.push_back(std::move(d));
    return index;
}

std::string FakeInputNodes::devnode(int device) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    return r.devices.at(static_cast<std::size_t>(device))->devnode;
}

std::uint64_t FakeInputNodes::monotonicNowUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

void FakeInputNodes::emitFrame(int device, std::initializer_list<FakeEvent> events,
                               std::uint64_t timeUs) {
    emitFrame(device, std::vector<FakeEvent>(events), timeUs);
}

void FakeInputNodes::emitFrame(int device, const std::vector<FakeEvent>& events,
                               std::uint64_t timeUs) {
    if (timeUs == 0) {
        timeUs = monotonicNowUs();
    }
    auto& r = registry();
    std::lock_guard guard(r.lock);
    Device& d = *r.devices.at(static_cast<std::size_t>(device));
    std::vector<input_event> out;
    for (const auto& e : events) {
        applyToState(d, e);
        out.push_back(makeEvent(timeUs, e.type, e.code, e.value));
    }
    out.push_back(makeEvent(timeUs, EV_SYN, SYN_REPORT, 0));
    writeToReaders(d, out);
}

void FakeInputNodes::emitDropped(int device, const std::vector<FakeEvent>& lostEvents) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    Device& d = *r.devices.at(static_cast<std::size_t>(device));
    for (const auto& e : lostEvents) {
        applyToState(d, e);
    }
    writeToReaders(d, {makeEvent(monotonicNowUs(), EV_SYN, SYN_DROPPED, 0)});
}

void FakeInputNodes::unplug(int device) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    Device& d = *r.devices.at(static_cast<std::size_t>(device));
    d.unplugged = true;
    for (auto& [readEnd, writeEnd] : d.writeEnds) {
        closeOwn(writeEnd);
        writeEnd = -1;
    }
}

void FakeInputNodes::limitOpenFiles(int device, int files) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    r.devices.at(static_cast<std::size_t>(device))->openLimit = files;
}

int FakeInputNodes::openFiles(int device) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    const auto& d = *r.devices.at(static_cast<std::size_t>(device));
    return static_cast<int>(d.writeEnds.size() + d.writeOnly.size());
}

void FakeInputNodes::refuseUploads(int device, int error, std::uint16_t usage) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    auto& d = *r.devices.at(static_cast<std::size_t>(device));
    d.refuseError = error;
    d.refuseUsage = usage;
}

std::vector<FakeEffect> FakeInputNodes::effects(int device) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    std::vector<FakeEffect> out;
    for (const auto& held : r.devices.at(static_cast<std::size_t>(device))->effects) {
        out.push_back(held.effect);
    }
    return out;
}

int FakeInputNodes::uploads(int device) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    return r.devices.at(static_cast<std::size_t>(device))->uploads;
}

int FakeInputNodes::removals(int device) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    return r.devices.at(static_cast<std::size_t>(device))->removals;
}

std::vector<FakeEvent> FakeInputNodes::written(int device) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    return r.devices.at(static_cast<std::size_t>(device))->written;
}

int FakeInputNodes::writableFiles(int device) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    return static_cast<int>(r.devices.at(static_cast<std::size_t>(device))->writable.size());
}

bool FakeInputNodes::waitForOpenFiles(int device, int count) {
    auto& r = registry();
    std::unique_lock guard(r.lock);
    const auto& d = *r.devices.at(static_cast<std::size_t>(device));
    return r.openFilesChanged.wait_for(guard, std::chrono::seconds(10), [&] {
        return static_cast<int>(d.writeEnds.size() + d.writeOnly.size()) == count;
    });
}

int FakeInputNodes::grabAttempts(int device) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    return r.devices.at(static_cast<std::size_t>(device))->grabAttempts;
}

int FakeInputNodes::lastOpenFlags(int device) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    return r.devices.at(static_cast<std::size_t>(device))->lastOpenFlags;
}

} // namespace kivo::test

using kivo::test::registry;

// ---- system calls --------------------------------------------------------------------------

// One definition per spelling of open(2): the fake node if the path names one, the next
// definition otherwise. The mode argument exists only with O_CREAT / O_TMPFILE.
#define KIVO_OPEN(name)                                                                            \
    int name(const char* path, int flags, ...) {                                                   \
        KIVO_NEXT(name, int (*)(const char*, int, ...));                                           \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        const int mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, int) : 0;             \
        va_end(args);                                                                              \
        bool handled = false;                                                                      \
        const int fd = kivo::test::openFake(path, flags, handled);                                 \
        return handled ? fd : real_##name(path, flags, mode);                                      \
    }

#define KIVO_OPENAT(name)                                                                          \
    int name(int dirfd, const char* path, int flags, ...) {                                        \
        KIVO_NEXT(name, int (*)(int, const char*, int, ...));                                      \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        const int mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, int) : 0;             \
        va_end(args);                                                                              \
        bool handled = false;                                                                      \
        const int fd = kivo::test::openFake(path, flags, handled);                                 \
        return handled ? fd : real_##name(dirfd, path, flags, mode);                               \
    }

#define KIVO_OPEN_CHECKED(name)                                                                    \
    int name(const char* path, int flags) {                                                        \
        KIVO_NEXT(name, int (*)(const char*, int));                                                \
        bool handled = false;                                                                      \
        const int fd = kivo::test::openFake(path, flags, handled);                                 \
        return handled ? fd : real_##name(path, flags);                                            \
    }

extern "C" {

KIVO_OPEN(open)
KIVO_OPEN(open64)
KIVO_OPENAT(openat)
KIVO_OPENAT(openat64)
KIVO_OPEN_CHECKED(__open_2)
KIVO_OPEN_CHECKED(__open64_2)

int close(int fd) {
    KIVO_NEXT(close, int (*)(int));
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        auto* d = kivo::test::deviceByFd(r, fd);
        if (d != nullptr) {
            auto writeEnd = d->writeEnds.find(fd);
            if (writeEnd != d->writeEnds.end()) {
                if (writeEnd->second >= 0) {
                    real_close(writeEnd->second);
                }
                d->writeEnds.erase(writeEnd);
            }
            d->writable.erase(fd);
            d->writeOnly.erase(fd);
            // As the kernel's flush: the effects this file uploaded go with it.
            d->removals += static_cast<int>(
                std::erase_if(d->effects, [fd](const auto& held) { return held.owner == fd; }));
            r.fdToDevice.erase(fd);
            r.openFilesChanged.notify_all();
        }
    }
    return real_close(fd);
}

ssize_t read(int fd, void* buffer, size_t count) {
    KIVO_NEXT(read, ssize_t(*)(int, void*, size_t));
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        auto* d = kivo::test::deviceByFd(r, fd);
        if (d != nullptr && d->unplugged) {
            errno = ENODEV;
            return -1;
        }
    }
    return real_read(fd, buffer, count);
}

// Writes to a fake node are force-feedback requests: whole input_events, recorded in order.
ssize_t write(int fd, const void* buffer, size_t count) {
    KIVO_NEXT(write, ssize_t(*)(int, const void*, size_t));
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        auto* d = kivo::test::deviceByFd(r, fd);
        if (d != nullptr) {
            if (d->unplugged) {
                errno = ENODEV;
                return -1;
            }
            if (d->writable.count(fd) == 0) {
                errno = EBADF;
                return -1;
            }
            if (count < sizeof(input_event)) {
                errno = EINVAL;
                return -1;
            }
            const auto events = count / sizeof(input_event);
            for (std::size_t i = 0; i < events; ++i) {
                input_event ev{};
                std::memcpy(&ev, static_cast<const char*>(buffer) + i * sizeof(ev), sizeof(ev));
                d->written.push_back({ev.type, ev.code, ev.value});
            }
            return static_cast<ssize_t>(events * sizeof(input_event));
        }
    }
    return real_write(fd, buffer, count);
}

int ioctl(int fd, unsigned long request, ...) {
    KIVO_NEXT(ioctl, int (*)(int, unsigned long, ...));
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        auto* d = kivo::test::deviceByFd(r, fd);
        if (d != nullptr) {
            return kivo::test::answerIoctl(*d, fd, request, arg);
        }
    }
    return real_ioctl(fd, request, arg);
}

int stat(const char* path, struct stat* st) {
    KIVO_NEXT(stat, int (*)(const char*, struct stat*));
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        auto* d = kivo::test::deviceByPath(r, path);
        if (d != nullptr) {
            if (d->unplugged) {
                errno = ENOENT;
                return -1;
            }
            kivo::test::fillStat(*d, st);
            return 0;
        }
    }
    return real_stat(path, st);
}

int stat64(const char* path, struct stat64* st) {
    static_assert(sizeof(struct stat64) == sizeof(struct stat));
    return stat(path, reinterpret_cast<struct stat*>(st));
}

int fstat(int fd, struct stat* st) {
    KIVO_NEXT(fstat, int (*)(int, struct stat*));
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        auto* d = kivo::test::deviceByFd(r, fd);
        if (d != nullptr) {
            kivo::test::fillStat(*d, st);
            return 0;
        }
    }
    return real_fstat(fd, st);
}

int fstat64(int fd, struct stat64* st) {
    return fstat(fd, reinterpret_cast<struct stat*>(st));
}

// ---- libudev ---------------------------------------------------------------------------------

struct udev_device* udev_device_new_from_devnum(struct udev* udev, char type, dev_t devnum) {
    KIVO_NEXT(udev_device_new_from_devnum, struct udev_device * (*)(struct udev*, char, dev_t));
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        const int index = kivo::test::deviceIndexByDevnum(r, devnum);
        if (index >= 0 && type == 'c') {
            if (r.devices[static_cast<std::size_t>(index)]->unplugged) {
                errno = ENODEV;
                return nullptr;
            }
            auto* fake = new kivo::test::FakeUdevDevice{udev, index, 1};
            r.udevDevices.insert(fake);
            return reinterpret_cast<struct udev_device*>(fake);
        }
    }
    return real_udev_device_new_from_devnum(udev, type, devnum);
}

struct udev_device* udev_device_new_from_syspath(struct udev* udev, const char* syspath) {
    KIVO_NEXT(udev_device_new_from_syspath, struct udev_device * (*)(struct udev*, const char*));
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        const int index = kivo::test::deviceIndexBySyspath(r, syspath);
        if (index >= 0) {
            auto* fake = new kivo::test::FakeUdevDevice{udev, index, 1};
            r.udevDevices.insert(fake);
            return reinterpret_cast<struct udev_device*>(fake);
        }
    }
    return real_udev_device_new_from_syspath(udev, syspath);
}

struct udev_device* udev_device_ref(struct udev_device* device) {
    KIVO_NEXT(udev_device_ref, struct udev_device * (*)(struct udev_device*));
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        if (auto* fake = kivo::test::fakeUdev(r, device)) {
            ++fake->refs;
            return device;
        }
    }
    return real_udev_device_ref(device);
}

struct udev_device* udev_device_unref(struct udev_device* device) {
    KIVO_NEXT(udev_device_unref, struct udev_device * (*)(struct udev_device*));
    if (device == nullptr) {
        return nullptr;
    }
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        if (auto* fake = kivo::test::fakeUdev(r, device)) {
            if (--fake->refs == 0) {
                r.udevDevices.erase(fake);
                delete fake;
            }
            return nullptr;
        }
    }
    return real_udev_device_unref(device);
}

} // extern "C"

// Answers a string question about a fake udev device, or forwards it.
#define KIVO_UDEV_STRING(function, expression)                                                     \
    extern "C" const char* function(struct udev_device* device) {                                  \
        KIVO_NEXT(function, const char* (*)(struct udev_device*));                                 \
        {                                                                                          \
            auto& r = registry();                                                                  \
            std::lock_guard guard(r.lock);                                                         \
            if (auto* fake = kivo::test::fakeUdev(r, device)) {                                    \
                const auto& d = *r.devices[static_cast<std::size_t>(fake->device)];                \
                static_cast<void>(d);                                                              \
                return expression;                                                                 \
            }                                                                                      \
        }                                                                                          \
        return real_##function(device);                                                            \
    }

KIVO_UDEV_STRING(udev_device_get_devnode, d.devnode.c_str())
KIVO_UDEV_STRING(udev_device_get_sysname, d.sysname.c_str())
KIVO_UDEV_STRING(udev_device_get_syspath, d.syspath.c_str())
KIVO_UDEV_STRING(udev_device_get_subsystem, "input")
KIVO_UDEV_STRING(udev_device_get_devtype, static_cast<const char*>(nullptr))
KIVO_UDEV_STRING(udev_device_get_action, static_cast<const char*>(nullptr))

extern "C" {

const char* udev_device_get_property_value(struct udev_device* device, const char* key) {
    KIVO_NEXT(udev_device_get_property_value, const char* (*)(struct udev_device*, const char*));
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        if (auto* fake = kivo::test::fakeUdev(r, device)) {
            const auto& d = *r.devices[static_cast<std::size_t>(fake->device)];
            for (const auto& [name, value] : d.descriptor.udevProperties) {
                if (key != nullptr && name == key) {
                    return value.c_str();
                }
            }
            return nullptr;
        }
    }
    return real_udev_device_get_property_value(device, key);
}

int udev_device_get_is_initialized(struct udev_device* device) {
    KIVO_NEXT(udev_device_get_is_initialized, int (*)(struct udev_device*));
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        if (kivo::test::fakeUdev(r, device) != nullptr) {
            return 1;
        }
    }
    return real_udev_device_get_is_initialized(device);
}

dev_t udev_device_get_devnum(struct udev_device* device) {
    KIVO_NEXT(udev_device_get_devnum, dev_t(*)(struct udev_device*));
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        if (auto* fake = kivo::test::fakeUdev(r, device)) {
            return r.devices[static_cast<std::size_t>(fake->device)]->devnum;
        }
    }
    return real_udev_device_get_devnum(device);
}

struct udev* udev_device_get_udev(struct udev_device* device) {
    KIVO_NEXT(udev_device_get_udev, struct udev * (*)(struct udev_device*));
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        if (auto* fake = kivo::test::fakeUdev(r, device)) {
            return fake->owner;
        }
    }
    return real_udev_device_get_udev(device);
}

struct udev_device* udev_device_get_parent(struct udev_device* device) {
    KIVO_NEXT(udev_device_get_parent, struct udev_device * (*)(struct udev_device*));
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        if (kivo::test::fakeUdev(r, device) != nullptr) {
            return nullptr; // fake devices hang directly off the virtual bus
        }
    }
    return real_udev_device_get_parent(device);
}

struct udev_device* udev_device_get_parent_with_subsystem_devtype(struct udev_device* device,
                                                                  const char* subsystem,
                                                                  const char* devtype) {
    KIVO_NEXT(udev_device_get_parent_with_subsystem_devtype,
              struct udev_device * (*)(struct udev_device*, const char*, const char*));
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        if (kivo::test::fakeUdev(r, device) != nullptr) {
            return nullptr;
        }
    }
    return real_udev_device_get_parent_with_subsystem_devtype(device, subsystem, devtype);
}

const char* udev_device_get_sysattr_value(struct udev_device* device, const char* name) {
    KIVO_NEXT(udev_device_get_sysattr_value, const char* (*)(struct udev_device*, const char*));
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        if (kivo::test::fakeUdev(r, device) != nullptr) {
            return nullptr;
        }
    }
    return real_udev_device_get_sysattr_value(device, name);
}

} // extern "C"
