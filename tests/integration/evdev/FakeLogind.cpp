#include "FakeLogind.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>

namespace kivo::test {
namespace {

constexpr const char* properties = "org.freedesktop.DBus.Properties";
constexpr const char* sessionInterface = "org.freedesktop.login1.Session";

} // namespace

FakeLogind::FakeLogind(const std::string& address, Knows knows, bool active, bool locked)
    : knows_(knows), active_(active), locked_(locked) {
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this, address] { run(address); });
    std::unique_lock guard(readyLock_);
    readyChanged_.wait_for(guard, std::chrono::seconds(10), [this] { return ready_.load(); });
}

FakeLogind::~FakeLogind() {
    stop_.store(true);
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof(one));
    thread_.join();
    ::close(wakeFd_);
}

void FakeLogind::setActive(bool active, Announce how) {
    active_.store(active);
    announce("Active", how);
}

void FakeLogind::setLocked(bool locked, Announce how) {
    locked_.store(locked);
    announce("LockedHint", how);
}

void FakeLogind::announce(const char* property, Announce how) {
    {
        std::lock_guard guard(lock_);
        pending_.push_back({property, how});
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof(one));
}

namespace {

struct Service {
    FakeLogind::Knows knows;
    const std::atomic<bool>* active;
    const std::atomic<bool>* locked;
};

int replyVariant(sd_bus_message* call, const char* type, const void* a, const void* b) {
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(call, &reply);
    if (std::strcmp(type, "b") == 0) {
        sd_bus_message_append(reply, "v", "b", *static_cast<const int*>(a));
    } else {
        sd_bus_message_append(reply, "v", "(so)", static_cast<const char*>(a),
                              static_cast<const char*>(b));
    }
    sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return 1;
}

int handle(sd_bus_message* m, void* user, sd_bus_error* error) {
    const auto& service = *static_cast<Service*>(user);
    const char* path = sd_bus_message_get_path(m);
    if (sd_bus_message_is_method_call(m, "org.freedesktop.login1.Manager", "GetSessionByPID")) {
        if (service.knows == FakeLogind::Knows::process) {
            return sd_bus_reply_method_return(m, "o", FakeLogind::sessionPath);
        }
        return sd_bus_error_set(error, "org.freedesktop.login1.NoSessionForPID",
                                "PID does not belong to any known session");
    }
    if (sd_bus_message_is_method_call(m, properties, "Get")) {
        const char* interface = nullptr;
        const char* name = nullptr;
        sd_bus_message_read(m, "ss", &interface, &name);
        if (std::strcmp(path, "/org/freedesktop/login1/user/self") == 0 &&
            std::strcmp(name, "Display") == 0) {
            return replyVariant(m, "(so)", "7", FakeLogind::sessionPath);
        }
        if (std::strcmp(path, FakeLogind::sessionPath) == 0 &&
            std::strcmp(interface, sessionInterface) == 0 &&
            (std::strcmp(name, "Active") == 0 || std::strcmp(name, "LockedHint") == 0)) {
            const int value =
                (std::strcmp(name, "Active") == 0 ? service.active : service.locked)->load() ? 1
                                                                                             : 0;
            return replyVariant(m, "b", &value, nullptr);
        }
    }
    if (sd_bus_message_is_method_call(m, properties, "GetAll") &&
        std::strcmp(path, FakeLogind::sessionPath) == 0) {
        sd_bus_message* reply = nullptr;
        sd_bus_message_new_method_return(m, &reply);
        sd_bus_message_append(reply, "a{sv}", 2, "Active", "b", service.active->load() ? 1 : 0,
                              "LockedHint", "b", service.locked->load() ? 1 : 0);
        sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return 1;
    }
    return 0;
}

} // namespace

void FakeLogind::run(const std::string& address) {
    sd_bus* bus = nullptr;
    Service service{knows_, &active_, &locked_};
    sd_bus_slot* slot = nullptr;
    const bool started =
        sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, address.c_str()) >= 0 &&
        sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0 &&
        sd_bus_request_name(bus, "org.freedesktop.login1", 0) >= 0 &&
        sd_bus_add_fallback(bus, &slot, "/org/freedesktop/login1", handle, &service) >= 0;
    {
        std::lock_guard guard(readyLock_);
        ready_.store(started);
    }
    readyChanged_.notify_all();
    while (started && !stop_.load()) {
        while (sd_bus_process(bus, nullptr) > 0) {
        }
        std::vector<Pending> due;
        {
            std::lock_guard guard(lock_);
            std::swap(due, pending_);
        }
        for (const Pending& p : due) {
            const bool value = (std::strcmp(p.property, "Active") == 0 ? active_ : locked_).load();
            if (p.announce == Announce::withValue) {
                sd_bus_emit_signal(bus, sessionPath, properties, "PropertiesChanged", "sa{sv}as",
                                   sessionInterface, 1, p.property, "b", value ? 1 : 0, 0);
            } else {
                sd_bus_emit_signal(bus, sessionPath, properties, "PropertiesChanged", "sa{sv}as",
                                   sessionInterface, 0, 1, p.property);
            }
        }
        sd_bus_flush(bus);
        pollfd fds[2] = {{sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0},
                         {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] auto got = ::read(wakeFd_, &count, sizeof(count));
        }
    }
    sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus);
}

} // namespace kivo::test
