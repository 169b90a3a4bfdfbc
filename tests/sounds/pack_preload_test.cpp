// Guards the hand-over from the pack to the player: a shipped name the library cannot find or
// decode plays the fallback click instead of its sound.
#include "ShippedPack.h"
#include "core/audio/library/SampleLibrary.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kivo::soundpack_test {
namespace {

class MapCache final : public SampleCache {
public:
    bool contains(std::string_view name) override { return buffers.count(std::string(name)) > 0; }
    void store(std::string_view name, PcmBuffer buffer) override {
        buffers[std::string(name)] = std::move(buffer);
    }
    // The library stores one sample at a time, as decoded.
    void storeAll(NamedBuffers) override { ADD_FAILURE() << "storeAll"; }
    void removeAll(std::string_view) override { ADD_FAILURE() << "removeAll"; }
    std::map<std::string, PcmBuffer> buffers;
};

TEST(SoundPackPreload, TheLaunchListLoadsFromTheShippedResourcesWithoutAFallback) {
    test::CapturingLog log;
    SampleLibrary library(KIVO_RESOURCE_DIR, log);
    MapCache cache;
    library.preload(launchSampleList(), cache);

    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("Sample missing"), std::string::npos) << line;
        EXPECT_EQ(line.find("convert failed"), std::string::npos) << line;
    }
    // The index holds every file, the 22 key releases beside the 99 launch samples.
    EXPECT_TRUE(log.contains("[Purlo] Sound index: 121 wav files found."));
    ASSERT_EQ(cache.buffers.size(), 99U);
    for (const PackFile& f : shippedPack()) {
        SCOPED_TRACE(f.name);
        const PcmBuffer& b = cache.buffers.at(f.name);
        EXPECT_EQ(b.format, kCanonicalFormat);
        EXPECT_EQ(b.frameLength, f.samples.size());
        // Decoded as written: every 97th sample agrees with the file to within one 16-bit step.
        ASSERT_FALSE(b.channels.empty());
        for (std::size_t i = 0; i < f.samples.size(); i += 97) {
            EXPECT_NEAR(b.channels[0][i], f.samples[i], 1.0 / 32768.0);
        }
    }
}

} // namespace
} // namespace kivo::soundpack_test
