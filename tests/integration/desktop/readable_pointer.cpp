// Test-only preload for scripts/polkit-test.sh: one stand-in mouse that this user can read once
// the input grant's udev rule (/etc/udev/rules.d/70-kivo-pointer.rules) is in place, as udev and
// logind make a real one readable by applying the rule's uaccess tag. Neither runs on the test
// machine, which has no input device at all, so without this nothing the grant installs could
// ever become readable, and the welcome window's next check could not see the grant work.
//
// The device itself is one of the evdev suites' stand-in nodes (FakeInputNodes, compiled into
// this library), which answer its udev and ioctl questions; this file adds it to libudev's
// enumerations of the input subsystem (those without a property filter, such as the permission
// gate's and libinput's) and answers access(2) for its node.
//
// Threads: any; the enumerations' stand-in entries are guarded by one mutex.

#include "FakeInputNodes.h"

#include <dlfcn.h>
#include <libudev.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace {

using kivo::test::FakeDeviceDescriptor;
using kivo::test::FakeInputNodes;

constexpr const char* kGrantRule = "/etc/udev/rules.d/70-kivo-pointer.rules";

struct StandIn {
    int device = -1;
    std::string devnode;
    std::string syspath;
};

const StandIn& standIn() {
    static const StandIn made = [] {
        FakeDeviceDescriptor mouse;
        mouse.name = "Kivo stand-in mouse";
        mouse.bustype = BUS_USB;
        mouse.codes = {{EV_REL, REL_X},    {EV_REL, REL_Y},     {EV_REL, REL_WHEEL},
                       {EV_KEY, BTN_LEFT}, {EV_KEY, BTN_RIGHT}, {EV_KEY, BTN_MIDDLE}};
        mouse.udevProperties = {{"ID_INPUT", "1"}, {"ID_INPUT_MOUSE", "1"}};
        StandIn s;
        s.device = FakeInputNodes::add(mouse);
        s.devnode = FakeInputNodes::devnode(s.device);
        const std::string sysname = s.devnode.substr(s.devnode.rfind('/') + 1);
        s.syspath = "/sys/devices/virtual/input/input" + sysname.substr(5) + "/" + sysname;
        return s;
    }();
    return made;
}

// The entry put before an enumeration's own first entry; it knows what follows it.
struct StandInEntry {
    udev_list_entry* next = nullptr;
};

struct Enumerations {
    std::mutex lock;
    std::set<udev_enumerate*> inputSubsystem;
    std::set<udev_enumerate*> propertyFiltered;
    std::map<udev_enumerate*, StandInEntry*> entries;
    std::set<const void*> standInEntries;
};

Enumerations& enumerations() {
    static Enumerations e;
    return e;
}

template <typename Fn> Fn next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

bool grantInstalled() {
    struct stat info {};
    return ::stat(kGrantRule, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

extern "C" {

int udev_enumerate_add_match_subsystem(udev_enumerate* e, const char* subsystem) {
    static const auto real = next<int (*)(udev_enumerate*, const char*)>(__func__);
    if (subsystem != nullptr && std::string(subsystem) == "input") {
        auto& all = enumerations();
        const std::lock_guard guard(all.lock);
        all.inputSubsystem.insert(e);
    }
    return real(e, subsystem);
}

int udev_enumerate_add_match_property(udev_enumerate* e, const char* property, const char* value) {
    static const auto real = next<int (*)(udev_enumerate*, const char*, const char*)>(__func__);
    {
        auto& all = enumerations();
        const std::lock_guard guard(all.lock);
        all.propertyFiltered.insert(e);
    }
    return real(e, property, value);
}

udev_list_entry* udev_enumerate_get_list_entry(udev_enumerate* e) {
    static const auto real = next<udev_list_entry* (*)(udev_enumerate*)>(__func__);
    udev_list_entry* first = real(e);
    static_cast<void>(standIn());
    auto& all = enumerations();
    const std::lock_guard guard(all.lock);
    if (all.inputSubsystem.count(e) == 0 || all.propertyFiltered.count(e) != 0) {
        return first;
    }
    StandInEntry*& entry = all.entries[e];
    if (entry == nullptr) {
        entry = new StandInEntry;
        all.standInEntries.insert(entry);
    }
    entry->next = first;
    return reinterpret_cast<udev_list_entry*>(entry);
}

udev_list_entry* udev_list_entry_get_next(udev_list_entry* entry) {
    static const auto real = next<udev_list_entry* (*)(udev_list_entry*)>(__func__);
    {
        auto& all = enumerations();
        const std::lock_guard guard(all.lock);
        if (all.standInEntries.count(entry) != 0) {
            return reinterpret_cast<StandInEntry*>(entry)->next;
        }
    }
    return real(entry);
}

const char* udev_list_entry_get_name(udev_list_entry* entry) {
    static const auto real = next<const char* (*)(udev_list_entry*)>(__func__);
    {
        auto& all = enumerations();
        const std::lock_guard guard(all.lock);
        if (all.standInEntries.count(entry) != 0) {
            return standIn().syspath.c_str();
        }
    }
    return real(entry);
}

const char* udev_list_entry_get_value(udev_list_entry* entry) {
    static const auto real = next<const char* (*)(udev_list_entry*)>(__func__);
    {
        auto& all = enumerations();
        const std::lock_guard guard(all.lock);
        if (all.standInEntries.count(entry) != 0) {
            return nullptr;
        }
    }
    return real(entry);
}

udev_enumerate* udev_enumerate_unref(udev_enumerate* e) {
    static const auto real = next<udev_enumerate* (*)(udev_enumerate*)>(__func__);
    udev_enumerate* left = real(e);
    if (left == nullptr) {
        auto& all = enumerations();
        const std::lock_guard guard(all.lock);
        all.inputSubsystem.erase(e);
        all.propertyFiltered.erase(e);
        if (const auto found = all.entries.find(e); found != all.entries.end()) {
            all.standInEntries.erase(found->second);
            delete found->second;
            all.entries.erase(found);
        }
    }
    return left;
}

// The stand-in's node is readable once the grant's rule is there, as after udev applied it.
// glibc names the parameters with reserved identifiers, which this file does not copy.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int access(const char* path, int mode) {
    static const auto real = next<int (*)(const char*, int)>(__func__);
    if (standIn().devnode == path) {
        if (grantInstalled()) {
            return 0;
        }
        errno = EACCES;
        return -1;
    }
    return real(path, mode);
}

} // extern "C"
