// Guards where the sound may play: the chosen device handed to the output, "only on headphones
// / speakers" judged on the device the stream is on (else where it is headed), nothing known
// counting as not allowed, the verdict kept while the server is away, one log line for a chosen
// device going and coming back, one for each new device played on, the Bluetooth notice once
// per device, and reports from the output's thread that outlive the routing doing nothing.
#include "core/audio/engine/OfflineAudioOutput.h"
#include "core/quiet/OutputRouting.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kivo {
namespace {

OutputDevice device(std::string name, OutputForm form, bool bluetooth = false) {
    return {name, "The " + name, form, bluetooth};
}

// The two sinks of the integration test and a Bluetooth headset; "main" is the default.
OutputDevices sinks(std::string current = "main") {
    OutputDevices list;
    list.known = true;
    list.devices = {device("main", OutputForm::unknown), device("phones", OutputForm::headphones),
                    device("bt", OutputForm::headphones, true)};
    list.defaultName = "main";
    list.current = std::move(current);
    return list;
}

struct OutputRoutingTest : ::testing::Test {
    test::FakeClock clock;
    test::ManualMainQueue mainQueue{clock};
    test::CapturingLog log;
    test::InMemoryKeyValueStore file;
    SettingsSnapshot snapshot;
    AppSettings settings{file, mainQueue, snapshot, log};
    test::RecordingSoundPlayer player;
    QuietState quiet{player};
    OfflineAudioOutput output;
    std::unique_ptr<OutputRouting> routing =
        std::make_unique<OutputRouting>(output, mainQueue, quiet, log, settings);

    // What the output's worker thread would report, delivered as the main queue runs.
    void report(const OutputDevices& list) {
        ASSERT_TRUE(output.reportDevices(list));
        mainQueue.drain();
    }
    std::vector<std::string> linesWith(const std::string& text) const {
        std::vector<std::string> found;
        for (const std::string& line : log.lines()) {
            if (line.find(text) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
};

TEST_F(OutputRoutingTest, TheChosenDeviceIsWhatTheOutputIsAskedToPlayOn) {
    EXPECT_EQ(output.deviceAsked(), "");
    settings.outputDevice("phones");
    EXPECT_EQ(output.deviceAsked(), "phones");
    EXPECT_EQ(routing->chosen(), "phones");
    settings.outputDevice("");
    EXPECT_EQ(output.deviceAsked(), "");
}

struct VerdictCase {
    const char* name;
    OutputOnly only;
    const char* current; // where the stream is; "" while unlinked
    const char* chosen;
    bool notOnHeadphones;
    bool notOnSpeakers;
};

class OutputOnlyVerdict : public OutputRoutingTest,
                          public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(OutputOnlyVerdict, TheAllowedKindSounds) {
    const VerdictCase& c = GetParam();
    settings.outputOnly(c.only);
    settings.outputDevice(c.chosen);
    report(sinks(c.current));
    EXPECT_EQ(quiet.has(QuietReason::notOnHeadphones), c.notOnHeadphones);
    EXPECT_EQ(quiet.has(QuietReason::notOnSpeakers), c.notOnSpeakers);
    // Only the sounds: a pulse is felt, not heard.
    if (c.notOnHeadphones || c.notOnSpeakers) {
        EXPECT_TRUE(quiet.flags().silencesSound(QuietTarget::typing));
        EXPECT_FALSE(quiet.flags().silencesPulse(QuietTarget::typing));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputOnlyVerdict,
    ::testing::Values(
        VerdictCase{"AnyOutputIsNeverQuiet", OutputOnly::anyDevice, "main", "", false, false},
        VerdictCase{"HeadphonesOnAPlainSink", OutputOnly::headphones, "main", "", true, false},
        VerdictCase{"HeadphonesOnHeadphones", OutputOnly::headphones, "phones", "", false, false},
        VerdictCase{"SpeakersOnHeadphones", OutputOnly::speakers, "phones", "", false, true},
        // A device that says nothing of its kind is no loudspeaker either.
        VerdictCase{"SpeakersOnAPlainSink", OutputOnly::speakers, "main", "", false, true},
        // The stream is where it is, whatever was chosen (another program moved it).
        VerdictCase{"TheStreamsDeviceCounts", OutputOnly::headphones, "main", "phones", true,
                    false},
        // Unlinked for a moment: where it is headed counts, the chosen device while it is
        // there, else the default.
        VerdictCase{"UnlinkedHeadedForTheChoice", OutputOnly::headphones, "", "phones", false,
                    false},
        VerdictCase{"AwayChoiceHeadsForDefault", OutputOnly::headphones, "", "gone", true, false}),
    [](const ::testing::TestParamInfo<VerdictCase>& param) { return param.param.name; });

TEST_F(OutputRoutingTest, NothingKnownIsNotAllowedButAServerAwayKeepsTheVerdict) {
    settings.outputOnly(OutputOnly::headphones);
    EXPECT_TRUE(quiet.has(QuietReason::notOnHeadphones)) << "before the server was ever reached";
    report(sinks("phones"));
    EXPECT_FALSE(quiet.has(QuietReason::notOnHeadphones));
    report(OutputDevices{}); // the server went away: nothing plays, and the menu stays calm
    EXPECT_FALSE(quiet.has(QuietReason::notOnHeadphones));
    report(sinks("main"));
    EXPECT_TRUE(quiet.has(QuietReason::notOnHeadphones));
    settings.outputOnly(OutputOnly::anyDevice);
    EXPECT_TRUE(quiet.flags().none());
}

TEST_F(OutputRoutingTest, AChosenDeviceGoingAndComingBackIsLoggedOnceEach) {
    settings.outputDevice("phones");
    report(sinks("phones"));
    OutputDevices away = sinks("main");
    std::erase_if(away.devices, [](const OutputDevice& d) { return d.name == "phones"; });
    report(away);
    EXPECT_TRUE(routing->chosenMissing());
    report([&] { // another change while it is away says nothing new about it
        OutputDevices later = away;
        later.defaultName = "bt";
        return later;
    }());
    report(sinks("phones"));
    EXPECT_FALSE(routing->chosenMissing());
    EXPECT_EQ(linesWith("is not connected"),
              std::vector<std::string>{"[Purlo] Output device \"phones\" is not connected — "
                                       "playing on the system default until it is back."});
    EXPECT_EQ(linesWith("\" is back"),
              std::vector<std::string>{
                  "[Purlo] Output device \"phones\" is back — playing on it again."});

    // A new choice that is not there is news; the old one's return is not.
    settings.outputDevice("usb");
    EXPECT_EQ(linesWith("is not connected").size(), 2u);
    settings.outputDevice("phones");
    EXPECT_EQ(linesWith("\" is back").size(), 1u);
}

TEST_F(OutputRoutingTest, EachNewDevicePlayedOnGetsOneLine) {
    report(sinks("main"));
    report(sinks("main")); // the same report twice changes nothing
    OutputDevices louder = sinks("main");
    louder.devices[1].description = "Renamed"; // a change elsewhere says nothing of main
    report(louder);
    report(sinks("bt"));
    EXPECT_EQ(linesWith("Sound plays on"),
              (std::vector<std::string>{
                  "[Purlo] Sound plays on \"The main\" (main, unknown).",
                  "[Purlo] Sound plays on \"The bt\" (bt, headphones, Bluetooth)."}));
}

TEST_F(OutputRoutingTest, ABluetoothOutputIsToldOncePerDevice) {
    std::vector<std::string> told;
    const Subscription notices =
        routing->bluetoothOutputs([&](const OutputDevice& d) { told.push_back(d.name); });
    report(sinks("bt"));
    report(sinks("main"));
    report(sinks("bt"));
    EXPECT_EQ(told, std::vector<std::string>{"bt"});
}

TEST_F(OutputRoutingTest, ReportsThatOutliveTheRoutingDoNothingAndItsReasonsGoWithIt) {
    settings.outputOnly(OutputOnly::headphones);
    report(sinks("main"));
    ASSERT_TRUE(quiet.has(QuietReason::notOnHeadphones));
    ASSERT_TRUE(output.reportDevices(sinks("phones"))); // posted, not yet run
    routing.reset();
    EXPECT_FALSE(output.reportDevices(sinks("main"))) << "the handler was taken back";
    EXPECT_EQ(mainQueue.drain(), 1);
    EXPECT_TRUE(quiet.flags().none());
}

} // namespace
} // namespace kivo
