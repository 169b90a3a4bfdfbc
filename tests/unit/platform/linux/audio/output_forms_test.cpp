// Guards how a sink is sorted into headphones, speakers or neither from what the servers say of
// it: the active port deciding over the form factor, ports and form factors that say nothing
// about who hears the sound, libpulse's port type numbers read by their real enum, the
// Bluetooth bus under both servers' words, and the PipeWire pieces read from pods and JSON
// built here: a card's active route with its port type, and the "default" metadata's sink.
#include "platform/linux/audio/OutputForms.h"
#include "platform/linux/audio/PipeWireRoute.h"

#include <gtest/gtest.h>
#include <pulse/def.h>
#include <spa/param/param.h>
#include <spa/param/props.h>
#include <spa/param/route.h>
#include <spa/pod/builder.h>

#include <array>
#include <string>

// SPA's builder macros expand to C casts.
#pragma GCC diagnostic ignored "-Wold-style-cast"

namespace kivo {
namespace {

struct FormCase {
    const char* name;
    const char* portType;
    const char* formFactor;
    OutputForm form;
};

class OutputFormOf : public ::testing::TestWithParam<FormCase> {};

TEST_P(OutputFormOf, ThePortDecidesWhereItSaysSomething) {
    const FormCase& c = GetParam();
    EXPECT_EQ(outputFormOf(c.portType, c.formFactor), c.form);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFormOf,
    ::testing::Values(FormCase{"HeadphonePort", "headphones", "", OutputForm::headphones},
                      FormCase{"HeadsetPort", "headset", "", OutputForm::headphones},
                      FormCase{"SpeakerPort", "speaker", "", OutputForm::speakers},
                      // The active port is what plays now, whatever the card is made as.
                      FormCase{"PortOverFormFactor", "speaker", "headphone", OutputForm::speakers},
                      FormCase{"HeadphoneFormFactor", "", "headphone", OutputForm::headphones},
                      FormCase{"HeadsetFormFactor", "", "headset", OutputForm::headphones},
                      FormCase{"HandsFreeFormFactor", "", "hands-free", OutputForm::speakers},
                      // A port that says nothing of the listener leaves it to the form factor.
                      FormCase{"LinePortHeadsetCard", "line", "headset", OutputForm::headphones},
                      FormCase{"HdmiPort", "hdmi", "", OutputForm::unknown},
                      FormCase{"InternalCard", "", "internal", OutputForm::unknown},
                      FormCase{"ComputerCard", "", "computer", OutputForm::unknown},
                      FormCase{"NothingSaid", "", "", OutputForm::unknown},
                      // Whole, exact words only.
                      FormCase{"NoPrefixMatch", "headphones-2", "Headphone", OutputForm::unknown}),
    [](const ::testing::TestParamInfo<FormCase>& param) { return std::string(param.param.name); });

TEST(PulsePortTypes, ReadByLibpulsesOwnNumbers) {
    EXPECT_EQ(outputFormOf(pulsePortTypeName(PA_DEVICE_PORT_TYPE_HEADPHONES), ""),
              OutputForm::headphones);
    EXPECT_EQ(outputFormOf(pulsePortTypeName(PA_DEVICE_PORT_TYPE_HEADSET), ""),
              OutputForm::headphones);
    EXPECT_EQ(outputFormOf(pulsePortTypeName(PA_DEVICE_PORT_TYPE_SPEAKER), ""),
              OutputForm::speakers);
    EXPECT_EQ(outputFormOf(pulsePortTypeName(PA_DEVICE_PORT_TYPE_HIFI), ""), OutputForm::speakers);
    EXPECT_EQ(pulsePortTypeName(PA_DEVICE_PORT_TYPE_ANALOG), "analog");
    EXPECT_EQ(outputFormOf(pulsePortTypeName(PA_DEVICE_PORT_TYPE_LINE), "headphone"),
              OutputForm::headphones);
    // A newer server's number this build does not know.
    EXPECT_EQ(pulsePortTypeName(PA_DEVICE_PORT_TYPE_ANALOG + 1), "unknown");
}

TEST(BluetoothDevices, ByTheBusOrEitherServersBluetoothApi) {
    EXPECT_TRUE(isBluetoothDevice("bluetooth", ""));
    EXPECT_TRUE(isBluetoothDevice("", "bluez"));
    EXPECT_TRUE(isBluetoothDevice("", "bluez5"));
    EXPECT_FALSE(isBluetoothDevice("usb", "alsa"));
    EXPECT_FALSE(isBluetoothDevice("", ""));
}

// A SPA_PARAM_Route object as a card reports it; info pairs only where `portType` is given.
const spa_pod* route(spa_pod_builder& builder, spa_direction direction, int device,
                     const char* portType) {
    spa_pod_frame object;
    spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_ParamRoute, SPA_PARAM_Route);
    spa_pod_builder_add(&builder, SPA_PARAM_ROUTE_index, SPA_POD_Int(4), SPA_PARAM_ROUTE_direction,
                        SPA_POD_Id(direction), SPA_PARAM_ROUTE_device, SPA_POD_Int(device), 0);
    if (portType != nullptr) {
        spa_pod_builder_prop(&builder, SPA_PARAM_ROUTE_info, 0);
        spa_pod_frame info;
        spa_pod_builder_push_struct(&builder, &info);
        spa_pod_builder_int(&builder, 2);
        spa_pod_builder_string(&builder, "port.availability-group");
        spa_pod_builder_string(&builder, "Legacy 1");
        spa_pod_builder_string(&builder, "port.type");
        spa_pod_builder_string(&builder, portType);
        spa_pod_builder_pop(&builder, &info);
    }
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object));
}

TEST(PipeWireRoutes, TheActiveRoutesDeviceDirectionAndPortType) {
    std::array<std::uint8_t, 1024> buffer{};
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer.data(), buffer.size());
    const auto phones = parseRoute(route(builder, SPA_DIRECTION_OUTPUT, 1, "headphones"));
    ASSERT_TRUE(phones.has_value());
    EXPECT_EQ(phones->device, 1u);
    EXPECT_TRUE(phones->output);
    EXPECT_EQ(phones->portType, "headphones");

    const auto mic = parseRoute(route(builder, SPA_DIRECTION_INPUT, 0, "mic"));
    ASSERT_TRUE(mic.has_value());
    EXPECT_FALSE(mic->output);

    const auto bare = parseRoute(route(builder, SPA_DIRECTION_OUTPUT, 3, nullptr));
    ASSERT_TRUE(bare.has_value()) << "a route without info is still a route";
    EXPECT_EQ(bare->portType, "");

    EXPECT_FALSE(parseRoute(route(builder, SPA_DIRECTION_OUTPUT, -1, "speaker")).has_value())
        << "no device";
    spa_pod_frame props;
    spa_pod_builder_push_object(&builder, &props, SPA_TYPE_OBJECT_Props, SPA_PARAM_Props);
    spa_pod_builder_add(&builder, SPA_PROP_volume, SPA_POD_Float(0.5f), 0);
    EXPECT_FALSE(parseRoute(static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &props))))
        << "another object";
    EXPECT_FALSE(parseRoute(nullptr).has_value());
}

TEST(PipeWireDefaults, TheSinkNameOfTheDefaultMetadata) {
    EXPECT_EQ(defaultSinkName(R"({"name":"alsa_output.pci-0000_00_1f.3.analog-stereo"})"),
              "alsa_output.pci-0000_00_1f.3.analog-stereo");
    EXPECT_EQ(defaultSinkName(R"({ "level": { "a": [1, 2] }, "name": "kivo_phones" })"),
              "kivo_phones");
    EXPECT_EQ(defaultSinkName(R"({"other":"x"})"), "");
    EXPECT_EQ(defaultSinkName(""), "");
    EXPECT_EQ(defaultSinkName("not json"), "");
    EXPECT_EQ(defaultSinkName(R"({"name":)"), "");
}

} // namespace
} // namespace kivo
