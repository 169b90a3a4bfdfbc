// The settings windows' X11 suite: one private Xvfb for the binary, Qt on xcb, in a Qt Widgets
// application as in the tray application (the windows' file dialog and messages are widgets).
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QApplication>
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
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
