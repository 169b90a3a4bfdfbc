// Guards the access check: an X11 server with XInput 2 makes the process trusted, an unreachable
// one does not, and on a Wayland session the X11 source refuses instead of hearing nothing.

#include "XvfbServer.h"
#include "platform/linux/permission/DeviceAccessGate.h"
#include "platform/linux/x11/XInput2Source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kivo {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class NullSink final : public InputSink {
public:
    void onScroll(const RawScroll&) override {}
    void onKey(const RawKey&) override {}
    void onButton(const RawButton&) override {}
    void onMotion(const RawMotion&) override {}
    void onDevice(const RawDevice&) override {}
};

TEST(DeviceAccessGate, AnX11ServerWithXInputMakesTheProcessTrusted) {
    test::XvfbServer server;
    ASSERT_FALSE(server.display().empty());
    const ScopedEnv display("DISPLAY", server.display().c_str());
    const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedEnv session("XDG_SESSION_TYPE", "x11");
    DeviceAccessGate gate;
    EXPECT_TRUE(gate.x11SessionReadable());
    EXPECT_TRUE(gate.isTrusted());
    EXPECT_TRUE(gate.canMonitorInput());
}

TEST(DeviceAccessGate, WithoutAReachableServerOnlyReadableDevicesCount) {
    const ScopedEnv display("DISPLAY", ":9999999");
    const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    DeviceAccessGate gate;
    EXPECT_FALSE(gate.x11SessionReadable());
    EXPECT_EQ(gate.isTrusted(), gate.pointingDeviceReadable());
    EXPECT_EQ(gate.canMonitorInput(), gate.keyboardReadable());
}

TEST(DeviceAccessGate, OnAWaylandSessionTheX11SourceRefusesAndDoesNotCount) {
    test::XvfbServer server; // XWayland would answer like this one
    ASSERT_FALSE(server.display().empty());
    const ScopedEnv display("DISPLAY", server.display().c_str());
    const ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
    DeviceAccessGate gate;
    EXPECT_FALSE(gate.x11SessionReadable());
    XInput2Source source;
    NullSink sink;
    const auto installed = source.install(sink);
    ASSERT_FALSE(installed);
    EXPECT_NE(installed.error().find("Wayland"), std::string::npos) << installed.error();
}

} // namespace
} // namespace kivo
