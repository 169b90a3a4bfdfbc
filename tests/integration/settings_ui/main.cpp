// The settings windows' X11 suite: one private Xvfb for the binary, Qt on xcb.
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace kivo::test {
XvfbServer* server = nullptr;
} // namespace kivo::test

int main(int argc, char** argv) {
    kivo::test::XvfbServer xvfb;
    if (xvfb.display().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    kivo::test::server = &xvfb;
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
