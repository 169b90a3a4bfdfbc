#pragma once

// One small pack of each format, written by the tests themselves, whose every sound is a tone
// whose pitch names what it is for: A press 600 Hz, A release 700 Hz, Space press 900 Hz, Space
// release 1000 Hz, the pack's own default 1500 Hz (press) and 1600 Hz (release), where the
// format has one. Enter is broken in each (a missing file, a slice past the sound's end, or a
// file that is no sound), so it plays the default and the check warns once.

#include "unit/core/soundpack/PackFixtures.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace kivo::test {

inline constexpr double kPressA = 600.0;
inline constexpr double kReleaseA = 700.0;
inline constexpr double kPressSpace = 900.0;
inline constexpr double kReleaseSpace = 1000.0;
inline constexpr double kPressDefault = 1500.0;
inline constexpr double kReleaseDefault = 1600.0;

// 100 ms of a tone at 0.5.
inline std::vector<float> toneFrames(double hz, int frames = 4800) {
    return sineFrames(frames, kPackRate, hz, {0.5});
}
inline void writeTone(const std::filesystem::path& path, double hz) {
    writeSoundFile(path, {}, toneFrames(hz));
}
// Four 100 ms tones one after another: A press, A release, Space press, Space release (400 ms).
inline void writeToneSprite(const std::filesystem::path& path) {
    std::vector<float> frames;
    for (const double hz : {kPressA, kReleaseA, kPressSpace, kReleaseSpace}) {
        const auto tone = toneFrames(hz);
        frames.insert(frames.end(), tone.begin(), tone.end());
    }
    writeSoundFile(path, {}, frames);
}

// The pitch of a tone, from its zero crossings (Hz); 0 for silence.
inline double pitchOf(const std::vector<float>& samples, double rate = kPackRate) {
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if ((samples[i - 1] < 0.0F) != (samples[i] < 0.0F)) {
            ++crossings;
        }
    }
    return samples.empty() ? 0.0 : crossings * rate / (2.0 * static_cast<double>(samples.size()));
}

enum class FixtureFormat { defines, definitions, profileYaml, scanCodes };

struct FormatFixture {
    FixtureFormat format;
    const char* name;
    bool hasDefault;     // its own default sound (else the A key's plays for the rest)
    bool hasRelease;     // the format carries release sounds
    const char* warning; // what the check says of Enter
};

inline const FormatFixture kFormatFixtures[] = {
    {FixtureFormat::defines, "config.json defines", true, true, "enter.wav: missing (key 28)"},
    {FixtureFormat::definitions, "config.json definitions", false, false,
     "sprite.wav: slice of key Enter ends at 500 ms, past the end of the sound (400 ms) (key "
     "Enter)"},
    {FixtureFormat::profileYaml, "profile.yaml", true, true, "enter.wav: missing (key enter)"},
    {FixtureFormat::scanCodes, "scan-code WAVs", false, true,
     "1c-1.wav: not a readable sound file"},
};

inline void writeFormatPack(const std::filesystem::path& folder, FixtureFormat format,
                            const std::string& id) {
    switch (format) {
    case FixtureFormat::defines:
        writeTone(folder / "a.wav", kPressA);
        writeTone(folder / "a-up.wav", kReleaseA);
        writeTone(folder / "space1.wav", kPressSpace);
        writeTone(folder / "space2.wav", kPressSpace);
        writeTone(folder / "space-up.wav", kReleaseSpace);
        writeTone(folder / "default.wav", kPressDefault);
        writeTone(folder / "default-up.wav", kReleaseDefault);
        writeBytes(folder / "config.json",
                   R"({"version":2,"id":")" + id +
                       R"(","name":"Tones","author":"Kivo tests","license":"CC0-1.0",)"
                       R"("key_define_type":"multi","sound":"default.wav",)"
                       R"("soundup":"default-up.wav","defines":{"30":"a.wav","30-up":"a-up.wav",)"
                       R"("57":"space{1-2}.wav","57-up":"space-up.wav","28":"enter.wav"}})");
        return;
    case FixtureFormat::definitions:
        writeToneSprite(folder / "sprite.wav");
        writeBytes(folder / "config.json",
                   R"({"id":")" + id +
                       R"(","name":"Tones","author":"Kivo tests","audio_file":"sprite.wav",)"
                       R"("options":{"random_pitch":false},"definitions":{)"
                       R"("KeyA":{"timing":[[0,100]]},"Space":{"timing":[[200,300]]},)"
                       R"("Enter":{"timing":[[400,500]]}}})");
        return;
    case FixtureFormat::profileYaml:
        writeTone(folder / "a.wav", kPressA);
        writeTone(folder / "a-up.wav", kReleaseA);
        writeTone(folder / "space.wav", kPressSpace);
        writeTone(folder / "space-up.wav", kReleaseSpace);
        writeTone(folder / "default.wav", kPressDefault);
        writeTone(folder / "default-up.wav", kReleaseDefault);
        writeBytes(folder / "profile.yaml",
                   "profile:\n  name: Tones\n  author: Kivo tests\n"
                   "sources:\n"
                   "  - {id: a, source: {press: a.wav, release: a-up.wav}}\n"
                   "  - id: space\n"
                   "    source: {press: space.wav, release: space-up.wav}\n"
                   "  - {id: dflt, source: {press: default.wav, "
                   "release: default-up.wav}}\n"
                   "  - {id: enter, source: enter.wav}\n"
                   "keys:\n  default: dflt\n  other:\n"
                   "    - {sound: a, keys: [a]}\n"
                   "    - {sound: space, keys: [space]}\n"
                   "    - {sound: enter, keys: [enter]}\n");
        return;
    case FixtureFormat::scanCodes:
        writeTone(folder / "1e-1.wav", kPressA);
        writeTone(folder / "1e-0.wav", kReleaseA);
        writeTone(folder / "39-1.wav", kPressSpace);
        writeTone(folder / "39-0.wav", kReleaseSpace);
        writeBytes(folder / "1c-1.wav", "not a sound at all");
        return;
    }
}

} // namespace kivo::test
