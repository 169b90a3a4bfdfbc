#pragma once

// Keyboard sound packs written by the tests themselves: a v1 single-file pack with three
// slices, a multi pack with one file per key and a v2 pack. No pack is downloaded.

#include "unit/core/audio/library/SoundFixtures.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kivo::test {

inline constexpr double kPackRate = 48000.0;

// One second of sound whose three 100 ms regions hold different constant levels, so a slice
// is recognisable by its level: 0.2 at 100–200 ms, 0.4 at 400–500 ms, 0.6 at 700–800 ms.
inline std::vector<float> threeLevelSprite() {
    std::vector<float> frames(48000, 0.0F);
    const float levels[] = {0.2F, 0.4F, 0.6F};
    for (int region = 0; region < 3; ++region) {
        const int start = 4800 + region * 14400;
        for (int i = start; i < start + 4800; ++i) {
            frames[static_cast<std::size_t>(i)] = levels[region];
        }
    }
    return frames;
}

inline std::vector<float> constantFrames(int frames, float level) {
    return std::vector<float>(static_cast<std::size_t>(frames), level);
}

// v1 single: A (30) → 0.2 for 100 ms, Space (57) → 0.4 for 100 ms, Enter (28) → 0.6 for 50 ms.
inline void writeSinglePack(const std::filesystem::path& folder, int version = 1) {
    writeSoundFile(folder / "sound.wav", {}, threeLevelSprite());
    std::string config = R"({"id":"tiny-single","name":"Tiny single",)";
    if (version == 2) {
        config += R"("version":2,)";
    } else {
        config += R"("includes_numpad":false,)";
    }
    config += R"("key_define_type":"single","sound":"sound.wav",)"
              R"("defines":{"30":[100,100],"57":[400,100],"28":[700,50],"1":null}})";
    writeBytes(folder / "config.json", config);
}

// multi: A → a.wav (0.3, 30 ms), Backspace (14) → sub/back.wav (0.5, 60 ms), default
// sound.wav (0.7, 20 ms); a key code no keyboard has (200) → a.wav as well.
inline void writeMultiPack(const std::filesystem::path& folder) {
    writeSoundFile(folder / "a.wav", {}, constantFrames(1440, 0.3F));
    writeSoundFile(folder / "sub/back.wav", {}, constantFrames(2880, 0.5F));
    writeSoundFile(folder / "default.wav", {}, constantFrames(960, 0.7F));
    writeBytes(folder / "config.json",
               R"({"id":"tiny-multi","name":"Tiny multi","key_define_type":"multi",)"
               R"("sound":"default.wav","defines":{"30":"a.wav","14":"sub/back.wav",)"
               R"("200":"a.wav","57":null}})");
}

} // namespace kivo::test
