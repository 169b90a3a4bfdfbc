// Runs the suite inside a QCoreApplication, with XDG_CONFIG_HOME pointing at a private
// temporary directory so that nothing touches the user's real ~/.config.
#include "support/kivo_test/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    kivo::test::TempDir configHome;
    setenv("XDG_CONFIG_HOME", configHome.path().c_str(), 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
