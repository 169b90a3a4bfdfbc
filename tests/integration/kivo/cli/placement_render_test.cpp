// Guards stereo placement end to end through the real `kivo replay --render`: with spatial
// sound off the file is byte for byte the mono render Kivo made before placement existed (a
// pinned hash), and with it on a key at the keyboard's left edge sounds on the left, one at
// the right edge on the right, by the pan law's numbers.
//
// The samples are the test's own (generated tones under every launch name, passed with
// --resources), so re-voicing the shipped sounds cannot move the pinned hash.
#include "RenderHarness.h"
#include "core/audio/engine/PanLaw.h"
#include "core/audio/library/SoundNames.h"
#include "core/model/KeyboardPosition.h"
#include "core/pipeline/WavFileWriter.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace kivo::test {
namespace {

using Kind = TraceEvent::Kind;

constexpr std::size_t kFixtureFrames = 2400; // 50 ms per sample

// A decaying tone, its pitch set by the sample's place in the launch list.
std::vector<float> fixtureTone(std::size_t index) {
    std::vector<float> tone(kFixtureFrames);
    const double hz = 300.0 + 37.0 * static_cast<double>(index);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        tone[i] = static_cast<float>(0.5 * std::exp(-t * 60.0) *
                                     std::sin(2.0 * std::numbers::pi * hz * t));
    }
    return tone;
}

// Writes every launch sample as a fixture tone into `dir`/Sounds.
void writeFixtureSamples(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "Sounds");
    const auto names = launchSampleList();
    for (std::size_t i = 0; i < names.size(); ++i) {
        WavFileWriter writer;
        const auto path = dir / "Sounds" / (std::string(names[i]) + ".wav");
        const std::vector<float> tone = fixtureTone(i);
        const auto opened = writer.open(path, kRate);
        ASSERT_TRUE(opened) << opened.error();
        ASSERT_TRUE(writer.write(tone)) << path;
        ASSERT_TRUE(writer.close()) << path;
    }
}

std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Keys, clicks, a drag and a swipe: every path that places its sound when spatial sound is on.
std::vector<TraceEvent> fixedTrace() {
    std::vector<TraceEvent> events{
        interaction(0.00, Kind::keyDown, InteractionEvent::keyDown(KEY_GRAVE, false)),
        interaction(0.15, Kind::keyDown, InteractionEvent::keyDown(KEY_BACKSPACE, false)),
        interaction(0.30, Kind::keyDown, InteractionEvent::keyDown(KEY_SPACE, false)),
        interaction(0.45, Kind::specialKeyDown, InteractionEvent::specialKeyDown()),
        interaction(0.60, Kind::leftMouseDown, InteractionEvent::leftMouseDown(1)),
        interaction(0.65, Kind::leftMouseUp, InteractionEvent::leftMouseUp()),
        interaction(0.80, Kind::rightMouseDown, InteractionEvent::rightMouseDown()),
        interaction(0.95, Kind::otherMouseDown, InteractionEvent::otherMouseDown()),
        interaction(1.10, Kind::leftMouseDown, InteractionEvent::leftMouseDown(1)),
    };
    for (int i = 0; i < 6; ++i) {
        events.push_back(interaction(1.15 + 0.05 * i, Kind::mouseDragged,
                                     InteractionEvent::mouseDragged(-25, 4)));
    }
    events.push_back(interaction(1.50, Kind::leftMouseUp, InteractionEvent::leftMouseUp()));
    for (int i = 0; i <= 10; ++i) {
        events.push_back(touch(1.7 + 0.01 * i, 3, 0.7F - 0.03F * static_cast<float>(i), 0.5F));
    }
    events.push_back(touch(1.81, 0));
    return events;
}

class PlacementRender : public testing::Test {
protected:
    void SetUp() override { writeFixtureSamples(dir.path() / "res"); }

    Rendered render(const std::vector<TraceEvent>& events, const std::string& settings,
                    const std::string& name) {
        return render(traceText(events), settings, name);
    }
    Rendered render(const std::string& trace, const std::string& settings,
                    const std::string& name) {
        writeFile(dir.path() / (name + ".jsonl"), trace);
        std::vector<std::string> args{"replay",      name + ".jsonl", "--render",
                                      name + ".wav", "--resources",   "res"};
        if (!settings.empty()) {
            writeFile(dir.path() / (name + ".conf"), settings);
            args.push_back("--settings");
            args.push_back(name + ".conf");
        }
        Rendered rendered;
        rendered.process = runKivo(args, dir.path());
        EXPECT_EQ(rendered.process.status, 0) << rendered.process.err;
        rendered.samples =
            readWav(dir.path() / (name + ".wav"), &rendered.sampleRate, &rendered.channels);
        rendered.wavBytes = readWholeFile(dir.path() / (name + ".wav"));
        return rendered;
    }

    TempDir dir;
};

// The render of fixedTrace() over the fixture samples, made before stereo placement existed.
// Its samples are those of 0x60107d0361cdd2dc, the file as libsndfile's header framed them
// (a 16-byte "fmt " chunk and a "PAD " chunk); the header is the standard float one since.
constexpr std::uint64_t kMonoRenderHash = 0x747f7962de10c907ULL;

TEST_F(PlacementRender, WithSpatialSoundOffTheFileIsTheMonoRenderOfBefore) {
    const Rendered byDefault = render(fixedTrace(), {}, "default");
    EXPECT_EQ(byDefault.channels, 1);
    EXPECT_EQ(fnv1a(byDefault.wavBytes), kMonoRenderHash)
        << std::hex << "0x" << fnv1a(byDefault.wavBytes);
}

// Energy of one channel of an interleaved stereo render over [from, from + frames).
double channelEnergy(const std::vector<float>& stereo, std::size_t channel, std::size_t from,
                     std::size_t frames) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + frames && 2 * i + 1 < stereo.size(); ++i) {
        const double s = stereo[2 * i + channel];
        sum += s * s;
    }
    return sum;
}

TEST_F(PlacementRender, WithSpatialSoundOnEdgeKeysSoundOnTheirSideByThePanLaw) {
    struct Key {
        KeyCode code;
        double t;
        bool left; // the louder side
    };
    const Key keys[] = {{KEY_GRAVE, 0.0, true},
                        {KEY_BACKSPACE, 0.3, false},
                        {KEY_TAB, 0.6, true},
                        {KEY_BACKSLASH, 0.9, false}};
    std::vector<TraceEvent> events;
    for (const Key& key : keys) {
        events.push_back(
            interaction(key.t, Kind::keyDown, InteractionEvent::keyDown(key.code, false)));
    }
    const Rendered on = render(events, "[General]\nspatialSound=true\n", "on");
    ASSERT_EQ(on.channels, 2);
    for (const Key& key : keys) {
        const std::size_t at = startFrame(key.t);
        const double left = channelEnergy(on.samples, 0, at, kFixtureFrames);
        const double right = channelEnergy(on.samples, 1, at, kFixtureFrames);
        ASSERT_GT(left + right, 0.0) << key.code;
        const PanGains gains = constantPowerPan(keyboardPosition(key.code));
        // The amplitude ratio of the two channels is the pan law's, whatever the key's gain.
        EXPECT_NEAR(std::sqrt(left / right), gains.left / gains.right,
                    1e-3 * gains.left / gains.right)
            << key.code;
        EXPECT_EQ(left > right, key.left) << key.code;
    }
    // Switched off again, the same trace renders one channel.
    const Rendered off = render(events, "[General]\nspatialSound=false\n", "off");
    EXPECT_EQ(off.channels, 1);
}

// fixedTrace() as Kivo recorded it before traces had versions: no version line, and macOS
// virtual key codes in its key lines.
std::string fixedTraceVersion1() {
    const std::map<KeyCode, int> macCodeOf = {
        {KEY_GRAVE, 50}, {KEY_BACKSPACE, 51}, {KEY_SPACE, 49}};
    std::string text;
    for (const TraceEvent& event : fixedTrace()) {
        std::string line = formatTraceLine(event);
        if (event.kind == Kind::keyDown) {
            const std::string field = "\"keyCode\":" + std::to_string(event.interaction.keyCode);
            const std::string version1 =
                "\"keyCode\":" + std::to_string(macCodeOf.at(event.interaction.keyCode));
            line.replace(line.find(field), field.size(), version1);
        }
        text += line + "\n";
    }
    return text;
}

TEST_F(PlacementRender, AVersion1TraceRendersByteForByteAsItsVersion2Form) {
    for (const char* settings : {"", "[General]\nspatialSound=true\n"}) {
        SCOPED_TRACE(settings);
        const Rendered v1 = render(fixedTraceVersion1(), settings, "v1");
        const Rendered v2 = render(fixedTrace(), settings, "v2");
        ASSERT_FALSE(v2.wavBytes.empty());
        EXPECT_TRUE(v1.wavBytes == v2.wavBytes);
    }
}

} // namespace
} // namespace kivo::test
