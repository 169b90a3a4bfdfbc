#pragma once

// Test-only stand-in for evdev device nodes on a machine without /dev/input or uinput.
//
// The shared library that holds this file interposes the few system calls and libudev functions
// that libevdev and libinput's path backend use (open, close, read, ioctl EVIOCG*, stat, fstat,
// udev_device_new_from_devnum, ...). A fake device exists only inside this process: opening its
// node gives the read end of a fresh pipe, so every opener has its own event queue as with the
// kernel, and epoll and read work on it unchanged. The device's state (pressed keys, absolute
// axes, multitouch slots) follows the emitted events, so the EVIOCG* answers that libevdev uses
// to resynchronise after SYN_DROPPED are what a kernel would give.
//
// Force feedback: a descriptor that lists effect types answers EVIOCGBIT(EV_FF) with them and
// keeps the effects uploaded with EVIOCSFF (ids from 0) until EVIOCRMFF or the file's close;
// a file opened for writing records every event written to it. A write-only file is no reader:
// it gets no emitted events.
//
// Thread-safe: tests emit from their own thread while readers read on theirs.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kivo::test {

struct FakeAxis {
    std::uint16_t code = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t resolution = 0; // units per millimetre
    std::int32_t value = 0;
};

struct FakeDeviceDescriptor {
    std::string name;
    std::uint16_t bustype = 0;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::vector<std::uint16_t> properties;                      // INPUT_PROP_*
    std::vector<std::pair<std::uint16_t, std::uint16_t>> codes; // (EV_KEY/EV_REL/..., code)
    std::vector<FakeAxis> axes;                                 // EV_ABS codes with their ranges
    int slots = 0;                                              // multitouch slots, 0 for none
    std::vector<std::pair<std::string, std::string>> udevProperties; // ID_INPUT=1, ...
    std::vector<std::uint16_t> forceFeedback;                        // FF_* effect types
};

// One effect held by the device (FF_HAPTIC parameters where type is FF_HAPTIC).
struct FakeEffect {
    int id = -1;
    std::uint16_t type = 0;
    std::uint16_t hidUsage = 0;
    std::uint16_t intensity = 0;
};

struct FakeEvent {
    std::uint16_t type = 0;
    std::uint16_t code = 0;
    std::int32_t value = 0;
};

class FakeInputNodes {
public:
    // Creates a device; returns its handle. Its node path is devnode(handle).
    static int add(const FakeDeviceDescriptor& descriptor);
    static std::string devnode(int device);

    // Queues the events followed by SYN_REPORT to every open file of the device, stamped with
    // timeUs (CLOCK_MONOTONIC microseconds; 0 takes the current time).
    static void emitFrame(int device, std::initializer_list<FakeEvent> events,
                          std::uint64_t timeUs = 0);
    static void emitFrame(int device, const std::vector<FakeEvent>& events,
                          std::uint64_t timeUs = 0);

    // The kernel's buffer overflowed: the events change the device state but never reach the
    // readers, which get SYN_DROPPED instead.
    static void emitDropped(int device, const std::vector<FakeEvent>& lostEvents);

    // At most `files` files may be open on the node at once; further opens fail with EBUSY.
    static void limitOpenFiles(int device, int files);

    // The device disappears: reads fail with ENODEV, the pipes hang up, opening fails.
    static void unplug(int device);

    static int openFiles(int device); // files currently open on the node
    // Blocks until exactly `count` files are open on the node (a reader thread got there);
    // false if that did not happen within ten seconds.
    static bool waitForOpenFiles(int device, int count);
    static int grabAttempts(int device); // EVIOCGRAB requests seen (a listener never grabs)
    static int lastOpenFlags(int device);

    // Force feedback. Uploads fail with `error` from now on: all of them (`usage` 0) or only
    // FF_HAPTIC uploads of that waveform usage. 0 accepts again.
    static void refuseUploads(int device, int error, std::uint16_t usage = 0);
    static std::vector<FakeEffect> effects(int device); // held now, in upload order
    static int uploads(int device);                     // accepted EVIOCSFF requests
    static int removals(int device);                    // effects removed (EVIOCRMFF or close)
    static std::vector<FakeEvent> written(int device);  // events written, in order
    static int writableFiles(int device);               // files open for writing

    static std::uint64_t monotonicNowUs();
};

} // namespace kivo::test
