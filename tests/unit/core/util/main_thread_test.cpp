// Guards the debug-build main-thread check: silent on the process's first thread, and on any
// other thread fatal with the caller's place in the message, so a "main thread only" class
// reached from the input or audio threads stops the debug and sanitizer suites at the call.
#include "core/util/MainThread.h"

#include <gtest/gtest.h>

#include <thread>

namespace kivo {
namespace {

TEST(MainThreadDeathTest, ACallFromAnotherThreadAbortsAndSaysWhere) {
#ifdef NDEBUG
    GTEST_SKIP() << "release build: the check compiles to nothing";
#else
    assertMainThread(); // the test runs on the process's first thread
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([] { assertMainThread(); }).join(),
                 "main_thread_test\\.cpp:[0-9]+\\) is main thread only");
#endif
}

} // namespace
} // namespace kivo
