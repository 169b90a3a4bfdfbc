// Guards the snapshot's locking: a reader racing a writer must never see half of a
// replacement.
#include "core/settings/SettingsSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <latch>
#include <thread>
#include <vector>

namespace kivo {
namespace {

TEST(SettingsSnapshot, ReadersNeverSeeAMixOfTwoReplacements) {
    constexpr int kReaders = 3;
    constexpr int kMinimumFlips = 20000;
    SettingsSnapshot snapshot;
    std::atomic<bool> writerDone{false};
    std::atomic<int> readersSeenBoth{0};
    std::atomic<long> mixed{0};
    std::latch start(kReaders + 1);

    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            bool sawOn = false;
            bool sawOff = false;
            bool counted = false;
            start.arrive_and_wait();
            while (!writerDone.load(std::memory_order_acquire)) {
                const SoundSettings copy = snapshot.read();
                if (copy.masterEnabled != copy.scrollEnabled) {
                    mixed.fetch_add(1);
                }
                (copy.masterEnabled ? sawOn : sawOff) = true;
                if (sawOn && sawOff && !counted) {
                    counted = true;
                    readersSeenBoth.fetch_add(1);
                }
            }
        });
    }

    start.arrive_and_wait();
    // Keep flipping until every reader has seen both states, so the race really happened.
    SoundSettings value;
    for (int flips = 0; flips < kMinimumFlips || readersSeenBoth.load() < kReaders; ++flips) {
        value.masterEnabled = !value.masterEnabled;
        value.scrollEnabled = value.masterEnabled;
        snapshot.replace(value);
    }
    writerDone.store(true, std::memory_order_release);
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_EQ(readersSeenBoth.load(), kReaders);
}

} // namespace
} // namespace kivo
