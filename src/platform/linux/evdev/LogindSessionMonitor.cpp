#include "platform/linux/evdev/LogindSessionMonitor.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kivo::evdev {
namespace {

constexpr const char* logind = "org.freedesktop.login1";
constexpr const char* sessionInterface = "org.freedesktop.login1.Session";

std::string errorText(const sd_bus_error& error, int rc) {
    if (error.message != nullptr) {
        return error.message;
    }
    return std::strerror(-rc);
}

// The session this process runs in.
Result<std::string> sessionOfProcess(sd_bus* bus) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int rc = sd_bus_call_method(bus, logind, "/org/freedesktop/login1",
                                      "org.freedesktop.login1.Manager", "GetSessionByPID", &error,
                                      &reply, "u", static_cast<std::uint32_t>(::getpid()));
    const char* found = nullptr;
    const bool ok = rc >= 0 && sd_bus_message_read(reply, "o", &found) >= 0 && found != nullptr;
    Result<std::string> path = ok ? Result<std::string>(found) : fail(errorText(error, rc));
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return path;
}

// The user's display session (logind answers "/" when there is none).
Result<std::string> displaySessionOfUser(sd_bus* bus) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int rc =
        sd_bus_get_property(bus, logind, "/org/freedesktop/login1/user/self",
                            "org.freedesktop.login1.User", "Display", &error, &reply, "(so)");
    const char* id = nullptr;
    const char* found = nullptr;
    const bool ok = rc >= 0 && sd_bus_message_read(reply, "(so)", &id, &found) >= 0 &&
                    found != nullptr && std::strcmp(found, "/") != 0;
    Result<std::string> path =
        ok ? Result<std::string>(found)
           : fail(rc < 0 ? errorText(error, rc) : "the user has no display session");
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return path;
}

int onPropertiesChanged(sd_bus_message* message, void* monitor, sd_bus_error*) {
    static_cast<LogindSessionMonitor*>(monitor)->takePropertiesChanged(message);
    return 0;
}

} // namespace

Result<std::unique_ptr<LogindSessionMonitor>>
LogindSessionMonitor::open(const std::string& busAddress) {
    sd_bus* bus = nullptr;
    int rc = 0;
    if (busAddress.empty()) {
        rc = sd_bus_open_system(&bus);
    } else if ((rc = sd_bus_new(&bus)) >= 0) {
        sd_bus_set_address(bus, busAddress.c_str());
        sd_bus_set_bus_client(bus, 1);
        rc = sd_bus_start(bus);
    }
    if (rc < 0) {
        sd_bus_unref(bus);
        return fail(std::string("no system bus: ") + std::strerror(-rc));
    }
    // Keep the input thread from hanging on a logind that does not answer.
    sd_bus_set_method_call_timeout(bus, 2'000'000);
    Result<std::string> session = sessionOfProcess(bus);
    if (!session) {
        const std::string byProcess = session.error();
        session = displaySessionOfUser(bus);
        if (!session) {
            sd_bus_unref(bus);
            return fail("no logind session: " + byProcess + "; " + session.error());
        }
    }
    const std::string path = std::move(*session);
    std::unique_ptr<LogindSessionMonitor> monitor(new LogindSessionMonitor(bus, path));
    rc = sd_bus_match_signal(bus, &monitor->match_, logind, path.c_str(),
                             "org.freedesktop.DBus.Properties", "PropertiesChanged",
                             onPropertiesChanged, monitor.get());
    bool active = true;
    if (rc < 0 || !monitor->readActive(active)) {
        return fail("logind does not report whether " + path + " is active");
    }
    monitor->active_ = active;
    monitor->reported_ = active;
    return monitor;
}

LogindSessionMonitor::~LogindSessionMonitor() {
    sd_bus_slot_unref(match_);
    sd_bus_flush_close_unref(bus_);
}

int LogindSessionMonitor::fd() const {
    return sd_bus_get_fd(bus_);
}

bool LogindSessionMonitor::readActive(bool& active) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int value = 0;
    const int rc = sd_bus_get_property_trivial(bus_, logind, sessionPath_.c_str(), sessionInterface,
                                               "Active", &error, 'b', &value);
    sd_bus_error_free(&error);
    if (rc < 0) {
        return false;
    }
    active = value != 0;
    return true;
}

void LogindSessionMonitor::takePropertiesChanged(sd_bus_message* message) {
    const char* interface = nullptr;
    if (sd_bus_message_read(message, "s", &interface) < 0 ||
        std::strcmp(interface, sessionInterface) != 0) {
        return;
    }
    if (sd_bus_message_enter_container(message, 'a', "{sv}") < 0) {
        return;
    }
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* name = nullptr;
        sd_bus_message_read(message, "s", &name);
        if (name != nullptr && std::strcmp(name, "Active") == 0) {
            int value = 0;
            if (sd_bus_message_read(message, "v", "b", &value) >= 0) {
                active_ = value != 0;
            }
        } else {
            sd_bus_message_skip(message, "v");
        }
        sd_bus_message_exit_container(message);
    }
    sd_bus_message_exit_container(message);
    // Properties that changed without their value: ask again after the signal is handled.
    char** invalidated = nullptr;
    if (sd_bus_message_read_strv(message, &invalidated) >= 0 && invalidated != nullptr) {
        for (char** name = invalidated; *name != nullptr; ++name) {
            invalidated_ = invalidated_ || std::strcmp(*name, "Active") == 0;
            std::free(*name);
        }
        std::free(invalidated);
    }
}

std::optional<bool> LogindSessionMonitor::process() {
    while (sd_bus_process(bus_, nullptr) > 0) {
    }
    if (invalidated_) {
        invalidated_ = false;
        bool active = active_;
        if (readActive(active)) {
            active_ = active;
        }
        while (sd_bus_process(bus_, nullptr) > 0) { // what arrived during the read
        }
    }
    if (active_ == reported_) {
        return std::nullopt;
    }
    reported_ = active_;
    return active_;
}

} // namespace kivo::evdev
