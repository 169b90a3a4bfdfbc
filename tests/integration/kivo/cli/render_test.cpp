// Guards the whole pipeline end to end, as a user hears it: a trace rendered by the real kivo
// binary must sound the right sample at the right frame with the right level, pulse at the
// right moments, stay silent where nothing may sound, and come out byte for byte the same on
// every run.
#include "RenderHarness.h"
#include "core/audio/analysis/OnsetDetector.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>

namespace kivo::test {
namespace {

using Kind = TraceEvent::Kind;

constexpr double kScrollVolume = 0.8; // registered defaults
constexpr double kMouseVolume = 0.4;
constexpr double kDragVolume = 0.3;
constexpr double kGestureVolume = 0.4;
constexpr double kTypingVolume = 0.6;
// The player's per-play variation lowers a voice to 90 … 100 %; a fit may differ from the
// exact product by float rounding.
constexpr double kVariationLow = 0.9;
constexpr double kRounding = 1e-5;
// What a correctly identified, unobstructed sample leaves unexplained in the mix.
constexpr double kExactFit = 1e-3;

std::vector<double> pulseTimes(const Rendered& rendered) {
    std::vector<double> times;
    for (const auto& pulse : rendered.pulses) {
        times.push_back(pulse.t);
    }
    return times;
}

void expectPulsesAt(const Rendered& rendered, const std::vector<double>& expected) {
    const auto times = pulseTimes(rendered);
    ASSERT_EQ(times.size(), expected.size()) << testing::PrintToString(times);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(times[i], expected[i], 1e-6) << "pulse " << i;
    }
}

// The analysis must find an onset within a millisecond after each frame a sound was asked to
// start at, and none outside those sounds (a sample may show more than one onset of its own:
// a key's press and release clack).
void expectOnsetsAt(const Rendered& rendered, const std::vector<std::size_t>& frames,
                    std::size_t soundLength) {
    const auto onsets = analysis::detectOnsets(rendered.samples, kRate);
    for (const std::size_t frame : frames) {
        const bool found = std::any_of(onsets.begin(), onsets.end(), [&](std::size_t o) {
            return o + 1 >= frame && o <= frame + kRate / 1000;
        });
        EXPECT_TRUE(found) << "no onset at frame " << frame << " in "
                           << testing::PrintToString(onsets);
    }
    for (const std::size_t onset : onsets) {
        const bool expected = std::any_of(frames.begin(), frames.end(), [&](std::size_t f) {
            return onset + 1 >= f && onset < f + soundLength;
        });
        EXPECT_TRUE(expected) << "unexpected onset at frame " << onset;
    }
}

void expectGainWithin(double gain, double nominal) {
    EXPECT_GE(gain, nominal * kVariationLow - kRounding);
    EXPECT_LE(gain, nominal + kRounding);
}

class ReplayRender : public testing::Test {
protected:
    Rendered render(const std::vector<TraceEvent>& events, const std::string& settings = {}) {
        auto rendered = renderTrace(dir, traceText(events), settings);
        EXPECT_EQ(rendered.process.status, 0) << rendered.process.err;
        EXPECT_EQ(rendered.sampleRate, kRate);
        EXPECT_EQ(rendered.channels, 1);
        return rendered;
    }
    TempDir dir;
};

struct DetentCase {
    const char* name;
    std::vector<TraceEvent> events;
    double detentAt;   // trace time of the one detent
    double detentGain; // the detent engine's gain for it
};

std::vector<DetentCase> detentCases() {
    std::vector<DetentCase> cases;
    cases.push_back({"three trackpad events of -12 points 0.016 s apart",
                     {trackpadScroll(0.0, -12, 1), trackpadScroll(0.016, -12, 2),
                      trackpadScroll(0.032, -12, 2)},
                     0.032,
                     0.86255});
    DetentCase wheel{"wheel notches 0.1 s apart", {}, 0.3, 0.97735};
    for (int i = 0; i < 4; ++i) {
        wheel.events.push_back(wheelNotch(0.1 * i, 1));
    }
    cases.push_back(wheel);
    DetentCase slow{"twenty slow trackpad events of 2 points", {}, 1.9, 1.0};
    for (int i = 0; i < 20; ++i) {
        slow.events.push_back(trackpadScroll(0.1 * i, 2, i == 0 ? 1 : 2));
    }
    cases.push_back(slow);
    return cases;
}

TEST_F(ReplayRender, EachDetentSequenceSoundsTheVoiceOnceAtItsDetent) {
    const auto wub = shippedSample("Wub");
    ASSERT_FALSE(wub.empty());
    for (const auto& c : detentCases()) {
        SCOPED_TRACE(c.name);
        const auto r = render(c.events);
        const std::size_t start = startFrame(c.detentAt);
        expectOnsetsAt(r, {start}, wub.size());
        EXPECT_TRUE(silentBetween(r.samples, 0, start));
        const Fit fit = fitSample(r.samples, start, wub);
        EXPECT_LT(fit.residual, kExactFit);
        expectGainWithin(fit.gain, kScrollVolume * c.detentGain);
        EXPECT_TRUE(silentBetween(r.samples, start + wub.size(), r.samples.size()));
        expectPulsesAt(r, {c.detentAt});
        // The tail: at least half a second after the last event.
        EXPECT_GE(r.samples.size(), startFrame(c.events.back().t + 0.5));
    }
}

struct SettingsCase {
    const char* ini;   // lines of the [General] section of the user settings file
    const char* voice; // the sample the detent must sound
    std::vector<Pulse> pulses;
};

TEST_F(ReplayRender, TheSettingsFileIsReadWithTheStoresKeysAndEncodings) {
    const std::vector<TraceEvent> events{trackpadScroll(0.0, -12, 1), trackpadScroll(0.016, -12, 2),
                                         trackpadScroll(0.032, -12, 2)};
    const std::vector<SettingsCase> cases{
        {"", "Wub", {{0.032, 0}}},
        {"voice=Tok\nhapticPattern=2\n", "Tok", {{0.032, 2}}},
        // "hapticsEnabled" is the key of the scroll haptics switch, not of the haptics master.
        {"hapticsEnabled=false\n", "Wub", {}},
        {"hapticsMasterEnabled=false\n", "Wub", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        const auto r = render(events, std::string("[General]\n") + c.ini);
        const Fit fit = fitSample(r.samples, startFrame(0.032), shippedSample(c.voice));
        EXPECT_LT(fit.residual, kExactFit);
        ASSERT_EQ(r.pulses.size(), c.pulses.size());
        for (std::size_t i = 0; i < c.pulses.size(); ++i) {
            EXPECT_NEAR(r.pulses[i].t, c.pulses[i].t, 1e-6);
            EXPECT_EQ(r.pulses[i].pattern, c.pulses[i].pattern);
        }
    }
}

TEST_F(ReplayRender, MasterOffWithHapticsOnPulsesAsBeforeAndPlaysNothing) {
    std::vector<TraceEvent> events;
    for (int i = 0; i < 20; ++i) {
        events.push_back(trackpadScroll(0.016 * i, -12, i == 0 ? 1 : 2));
    }
    const auto on = renderTrace(dir, traceText(events), {}, "on");
    const auto off = renderTrace(dir, traceText(events), "[General]\nmasterEnabled=false\n", "off");
    ASSERT_EQ(off.process.status, 0) << off.process.err;
    ASSERT_FALSE(off.samples.empty());
    EXPECT_TRUE(silentBetween(off.samples, 0, off.samples.size()));
    EXPECT_FALSE(silentBetween(on.samples, 0, on.samples.size()));
    // The detent engine keeps counting with the sound off: the same pulses at the same times.
    ASSERT_GE(off.pulses.size(), 3U);
    expectPulsesAt(off, pulseTimes(on));
    for (std::size_t i = 1; i < off.pulses.size(); ++i) {
        EXPECT_GE(off.pulses[i].t - off.pulses[i - 1].t, 0.045 - 1e-9);
    }
}

TEST_F(ReplayRender, ADragStartsTheAmbiencePulsesEveryFortyPointsAndDrops) {
    // Press, ten moves of 10 points 0.1 s apart, release. Tick sounds are silenced so that the
    // drag's own samples can be fitted exactly.
    std::vector<TraceEvent> events{
        interaction(0.0, Kind::leftMouseDown, InteractionEvent::leftMouseDown(1))};
    for (int i = 0; i < 10; ++i) {
        events.push_back(
            interaction(0.1 + 0.1 * i, Kind::mouseDragged, InteractionEvent::mouseDragged(10, 0)));
    }
    events.push_back(interaction(1.1, Kind::leftMouseUp, InteractionEvent::leftMouseUp()));
    const auto r = render(events, "[General]\nhapticTickVolume=0\n");

    expectPulsesAt(r, {0.0, 0.1, 0.5, 0.9, 1.1});

    const auto start = shippedSample("drag_start");
    const auto loop = shippedSample("drag_loop");
    const auto drop = shippedSample("drag_drop");
    ASSERT_FALSE(start.empty());
    ASSERT_FALSE(loop.empty());
    ASSERT_FALSE(drop.empty());
    // The click of the press sounds alone before the drag.
    const auto click = bestFit(
        r.samples, 0, {shippedSample("mclick_standard_1"), shippedSample("mclick_standard_2")});
    EXPECT_LT(click.second.residual, kExactFit);
    expectGainWithin(click.second.gain, kMouseVolume);
    EXPECT_TRUE(silentBetween(r.samples, start.size() + 4800, startFrame(0.1)));

    // From 0.3 s to the release only the ambience sounds, at full node volume after its
    // 0.12 s fade-in, exactly the loop from where it started.
    const std::size_t loopStart = startFrame(0.1);
    const std::size_t from = startFrame(0.3);
    const std::size_t to = startFrame(1.1);
    std::vector<float> expected;
    for (std::size_t i = from; i < to; ++i) {
        expected.push_back(loop[(i - loopStart) % loop.size()]);
    }
    const std::vector<float> window(r.samples.begin() + from, r.samples.begin() + to);
    const Fit ambience = fitSample(window, 0, expected);
    EXPECT_LT(ambience.residual, kExactFit);
    EXPECT_NEAR(ambience.gain, kDragVolume, kRounding);

    // The start sound opens the drag alone: the ambience begins at node volume 0 and its
    // first fade-in step comes 0.015 s later.
    const std::size_t pureStart = startFrame(0.115) - loopStart;
    const Fit startFit = fitSample(r.samples, loopStart, start, pureStart);
    EXPECT_LT(startFit.residual, kExactFit);
    expectGainWithin(startFit.gain, kDragVolume);

    // The drop starts at the release over the ambience, still at full volume until the first
    // fade-out step 0.02 s later: what the loop leaves is exactly the drop.
    const std::size_t release = startFrame(1.1);
    const std::size_t beforeFade = startFrame(1.12) - release;
    std::vector<float> rest;
    for (std::size_t i = release; i < release + beforeFade; ++i) {
        rest.push_back(r.samples[i] -
                       static_cast<float>(kDragVolume) * loop[(i - loopStart) % loop.size()]);
    }
    const Fit dropFit = fitSample(rest, 0, drop, beforeFade);
    EXPECT_LT(dropFit.residual, 1e-2);
    expectGainWithin(dropFit.gain, kDragVolume);

    // The ambience fades out over 0.16 s rather than stopping, then nothing sounds any more.
    const auto level = [&](double begin, double end) {
        double sum = 0.0;
        for (std::size_t i = startFrame(begin); i < startFrame(end); ++i) {
            sum += double(r.samples[i]) * r.samples[i];
        }
        return sum;
    };
    EXPECT_GT(level(1.18, 1.2), 0.0);
    EXPECT_GT(level(1.18, 1.2), level(1.23, 1.25));
    EXPECT_TRUE(silentBetween(r.samples,
                              std::max(release + drop.size(), startFrame(1.26) + 2 * kQuantum),
                              r.samples.size()));
}

TEST_F(ReplayRender, ADoubleClickPlaysAClickThenTheDoubleClickSample) {
    const auto r =
        render({interaction(0.0, Kind::leftMouseDown, InteractionEvent::leftMouseDown(1)),
                interaction(0.08, Kind::leftMouseUp, InteractionEvent::leftMouseUp()),
                interaction(0.2, Kind::leftMouseDown, InteractionEvent::leftMouseDown(2)),
                interaction(0.28, Kind::leftMouseUp, InteractionEvent::leftMouseUp())});
    const auto first = bestFit(
        r.samples, 0, {shippedSample("mclick_standard_1"), shippedSample("mclick_standard_2")});
    EXPECT_LT(first.second.residual, kExactFit);
    const auto doubleClick = shippedSample("mdouble_standard");
    const Fit second = fitSample(r.samples, startFrame(0.2), doubleClick);
    EXPECT_LT(second.residual, kExactFit);
    expectGainWithin(second.gain, kMouseVolume);
    // The releases are silent: nothing between the two sounds, nothing after the second.
    EXPECT_TRUE(
        silentBetween(r.samples, shippedSample("mclick_standard_1").size(), startFrame(0.2)));
    EXPECT_TRUE(silentBetween(r.samples, startFrame(0.2) + doubleClick.size(), r.samples.size()));
    expectPulsesAt(r, {0.0, 0.2});
}

TEST_F(ReplayRender, AHeldKeySoundsItsRepeatsOnlyWithTypingRepeat) {
    std::vector<TraceEvent> events{
        interaction(0.0, Kind::keyDown, InteractionEvent::keyDown(KEY_A, false))};
    for (int i = 0; i < 6; ++i) {
        events.push_back(
            interaction(0.5 + 0.1 * i, Kind::keyDown, InteractionEvent::keyDown(KEY_A, true)));
    }
    std::vector<std::vector<float>> keys;
    for (int i = 1; i <= 5; ++i) {
        keys.push_back(shippedSample("key_modern_" + std::to_string(i)));
    }
    for (const bool repeat : {true, false}) {
        SCOPED_TRACE(repeat ? "typingRepeat on" : "typingRepeat off");
        const auto r = render(events, std::string("[General]\ntypingHaptics=true\ntypingRepeat=") +
                                          (repeat ? "true" : "false") + "\n");
        std::vector<std::size_t> sounding;
        for (const auto& event : events) {
            if (repeat || !event.interaction.isRepeat) {
                sounding.push_back(startFrame(event.t));
            }
        }
        expectOnsetsAt(r, sounding, keys[0].size());
        for (const auto& event : events) {
            const std::size_t start = startFrame(event.t);
            if (repeat || !event.interaction.isRepeat) {
                const auto fit = bestFit(r.samples, start, keys);
                EXPECT_LT(fit.second.residual, kExactFit) << "at " << event.t;
                EXPECT_GE(fit.second.gain, kTypingVolume * 0.85 * kVariationLow - kRounding);
                EXPECT_LE(fit.second.gain, kTypingVolume + kRounding);
            } else {
                EXPECT_TRUE(silentBetween(r.samples, start, start + keys[0].size()))
                    << "at " << event.t;
            }
        }
        // Only the first press pulses; auto-repeats never do.
        expectPulsesAt(r, {0.0});
    }
}

// The built-in profile's key releases: silent by default, and with keyReleaseSounds=on each
// release plays the release of the take its press played, at the release's time.
TEST_F(ReplayRender, KeyReleasesOfTheBuiltInProfileSoundOnlyWhenSwitchedOn) {
    const std::vector<TraceEvent> events{
        interaction(0.0, Kind::keyDown, InteractionEvent::keyDown(KEY_A, false)),
        interaction(0.3, Kind::keyUp, InteractionEvent::keyUp(KEY_A)),
        interaction(0.6, Kind::keyDown, InteractionEvent::keyDown(KEY_SPACE, false)),
        interaction(0.9, Kind::keyUp, InteractionEvent::keyUp(KEY_SPACE)),
    };
    const auto takes = [](const std::string& kind, int count, const char* suffix) {
        std::vector<std::vector<float>> out;
        for (int i = 1; i <= count; ++i) {
            out.push_back(shippedSample(kind + "_modern_" + std::to_string(i) + suffix));
        }
        return out;
    };
    const auto keys = takes("key", 5, "");
    const auto keyReleases = takes("key", 5, "_release");
    const auto spaces = takes("space", 2, "");
    const auto spaceReleases = takes("space", 2, "_release");
    {
        SCOPED_TRACE("automatic");
        const auto r = render(events, "");
        EXPECT_TRUE(silentBetween(r.samples, startFrame(0.3), startFrame(0.6)));
        EXPECT_TRUE(silentBetween(r.samples, startFrame(0.9), r.samples.size()));
    }
    SCOPED_TRACE("on");
    const auto r = render(events, "[General]\nkeyReleaseSounds=on\n");
    const auto press = bestFit(r.samples, 0, keys);
    const auto release = bestFit(r.samples, startFrame(0.3), keyReleases);
    EXPECT_LT(press.second.residual, kExactFit);
    EXPECT_LT(release.second.residual, kExactFit);
    EXPECT_EQ(release.first, press.first); // the same take coming back up
    const auto space = bestFit(r.samples, startFrame(0.6), spaces);
    const auto spaceRelease = bestFit(r.samples, startFrame(0.9), spaceReleases);
    EXPECT_LT(spaceRelease.second.residual, kExactFit);
    EXPECT_EQ(spaceRelease.first, space.first);
    EXPECT_GE(release.second.gain, kTypingVolume * 0.85 * kVariationLow - kRounding);
    EXPECT_LE(release.second.gain, kTypingVolume + kRounding);
}

// Variation off renders exactly what automatic (the default) renders for the built-in profile;
// lively plays the same takes at the same moments, each read at its key's own speed, so no
// recorded take fits the mix exactly any more.
TEST_F(ReplayRender, VariationOffChangesNoByteAndLivelyPlaysEachKeyAtItsOwnSpeed) {
    std::vector<TraceEvent> events;
    for (int i = 0; i < 4; ++i) {
        events.push_back(interaction(0.3 * i, Kind::keyDown,
                                     InteractionEvent::keyDown(i % 2 == 0 ? KEY_A : KEY_S, false)));
    }
    const std::string trace = traceText(events);
    const auto byDefault = renderTrace(dir, trace, {}, "default");
    const auto off = renderTrace(dir, trace, "[General]\ntypingVariation=off\n", "off");
    const auto lively = renderTrace(dir, trace, "[General]\ntypingVariation=lively\n", "lively");
    for (const Rendered* r : {&byDefault, &off, &lively}) {
        ASSERT_EQ(r->process.status, 0) << r->process.err;
    }
    EXPECT_TRUE(byDefault.wavBytes == off.wavBytes);
    std::vector<std::vector<float>> keys;
    for (int i = 1; i <= 5; ++i) {
        keys.push_back(shippedSample("key_modern_" + std::to_string(i)));
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("press " + std::to_string(i));
        const std::size_t at = startFrame(0.3 * i);
        EXPECT_LT(bestFit(off.samples, at, keys).second.residual, kExactFit);
        EXPECT_GT(bestFit(lively.samples, at, keys).second.residual, 10 * kExactFit);
        EXPECT_FALSE(silentBetween(lively.samples, at, at + 480)); // it sounds at once
    }
}

// Three fingers from x = 0.3 moving 0.012 to the right every 0.01 s, `frames` frames after the
// first, then lifting 0.01 s after the last.
void addSwipe(std::vector<TraceEvent>& events, double start, int frames) {
    for (int i = 0; i <= frames; ++i) {
        events.push_back(touch(start + 0.01 * i, 3, 0.3F + 0.012F * static_cast<float>(i), 0.5F));
    }
    events.push_back(touch(start + 0.01 * (frames + 1), 0));
}

constexpr const char* kAirNoTicks =
    "[General]\ngestureTheme=Smooth Air Swipe\nhapticTickVolume=0\n";

TEST_F(ReplayRender, ASwipeRightWithTheAirThemePlaysItsSwooshAndRatchets) {
    std::vector<TraceEvent> events;
    addSwipe(events, 0.0, 29); // lifts at 0.30
    const auto r = render(events, kAirNoTicks);
    const auto swoosh = shippedSample("gesture_air_right");
    ASSERT_FALSE(swoosh.empty());
    const std::size_t start = startFrame(0.30);
    EXPECT_TRUE(silentBetween(r.samples, 0, start));
    const Fit fit = fitSample(r.samples, start, swoosh);
    EXPECT_LT(fit.residual, kExactFit);
    expectGainWithin(fit.gain, kGestureVolume);
    EXPECT_GT(fitSample(r.samples, start, shippedSample("gesture_air_left")).residual, 0.5);
    // Progress ticks at the 6th, 12th, 18th and 24th frame, then the swipe's own pulse.
    expectPulsesAt(r, {0.06, 0.12, 0.18, 0.24, 0.30});
}

TEST_F(ReplayRender, TwoSwipesATenthOfASecondApartGiveOneSwoosh) {
    std::vector<TraceEvent> events;
    addSwipe(events, 0.0, 10); // lifts at 0.11
    addSwipe(events, 0.12, 8); // lifts at 0.21
    const auto r = render(events, kAirNoTicks);
    const auto swoosh = shippedSample("gesture_air_right");
    const std::size_t start = startFrame(0.11);
    EXPECT_TRUE(silentBetween(r.samples, 0, start));
    // One swoosh explains everything that sounds: a second one would overlap it from 0.21 s.
    const Fit fit = fitSample(r.samples, start, swoosh);
    EXPECT_LT(fit.residual, kExactFit);
    EXPECT_TRUE(silentBetween(r.samples, start + swoosh.size(), r.samples.size()));
}

TEST_F(ReplayRender, TheIdlePauseRunsOnTheTracesClockAndDelaysNoSound) {
    // Twenty seconds between two right clicks: the idle check (every 3 s) finds more than 12 s
    // without sound at 15 s and pauses the engine; the second click resumes it on time.
    const auto r =
        render({interaction(0.0, Kind::rightMouseDown, InteractionEvent::rightMouseDown()),
                interaction(20.0, Kind::rightMouseDown, InteractionEvent::rightMouseDown())});
    EXPECT_NE(r.process.err.find("[Purlo] Audio engine idle 15s — paused to save power.\n"),
              std::string::npos)
        << r.process.err;
    const auto right = shippedSample("mright_standard");
    for (const double t : {0.0, 20.0}) {
        const Fit fit = fitSample(r.samples, startFrame(t), right);
        EXPECT_LT(fit.residual, kExactFit) << "at " << t;
        expectGainWithin(fit.gain, kMouseVolume);
    }
    EXPECT_TRUE(silentBetween(r.samples, right.size(), startFrame(20.0)));
    expectPulsesAt(r, {0.0, 20.0});
}

TEST_F(ReplayRender, AnEmptyTraceRendersHalfASecondOfSilence) {
    const auto r = renderTrace(dir, "");
    EXPECT_EQ(r.process.status, 0) << r.process.err;
    EXPECT_EQ(r.samples.size(), startFrame(0.5));
    EXPECT_TRUE(silentBetween(r.samples, 0, r.samples.size()));
    EXPECT_TRUE(r.pulses.empty());
}

TEST_F(ReplayRender, TheDemoTraceRendersToIdenticalBytesEveryTime) {
    const std::string demo = readWholeFile(std::filesystem::path(KIVO_RESOURCE_DIR) / "demo.jsonl");
    ASSERT_FALSE(demo.empty());
    const auto first = renderTrace(dir, demo, {}, "first");
    const auto second = renderTrace(dir, demo, {}, "second");
    ASSERT_EQ(first.process.status, 0) << first.process.err;
    ASSERT_EQ(second.process.status, 0) << second.process.err;
    EXPECT_GT(first.samples.size(), std::size_t{10 * kRate});
    EXPECT_TRUE(first.wavBytes == second.wavBytes);
    EXPECT_EQ(readWholeFile(dir.path() / "first.pulses.jsonl"),
              readWholeFile(dir.path() / "second.pulses.jsonl"));
    // Every part of the tour is heard.
    EXPECT_GT(analysis::detectOnsets(first.samples, kRate).size(), 60U);
}

} // namespace
} // namespace kivo::test
