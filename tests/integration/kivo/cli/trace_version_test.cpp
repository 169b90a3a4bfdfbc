// Guards the trace format's versions where a user meets them: the bundled demo, now of version
// 2 (evdev key codes), must render byte for byte as the version-1 demo it replaced (macOS
// virtual key codes, kept as a fixture) does, with spatial sound off and on, so old traces
// keep sounding as they did.
#include "RenderHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo::test {
namespace {

TEST(TraceVersions, TheVersion1AndVersion2DemosRenderByteForByteAlike) {
    const std::filesystem::path demo = std::filesystem::path(KIVO_RESOURCE_DIR) / "demo.jsonl";
    const std::string version2 = readWholeFile(demo);
    const std::string version1 =
        readWholeFile(std::filesystem::path(KIVO_CLI_FIXTURE_DIR) / "demo-version1.jsonl");
    ASSERT_EQ(version2.rfind("{\"version\":2}\n", 0), 0U) << "the demo is not of version 2";
    ASSERT_EQ(version1.find("version"), std::string::npos);
    ASSERT_NE(version1, version2);

    TempDir dir;
    for (const std::string settings : {"", "[General]\nspatialSound=true\n"}) {
        SCOPED_TRACE(settings);
        const Rendered v1 = renderTrace(dir, version1, settings, "v1");
        const Rendered v2 = renderTrace(dir, version2, settings, "v2");
        ASSERT_EQ(v1.process.status, 0) << v1.process.err;
        ASSERT_EQ(v2.process.status, 0) << v2.process.err;
        ASSERT_GT(v2.samples.size(), std::size_t{kRate} * 10); // the whole tour, not a stub
        EXPECT_TRUE(v1.wavBytes == v2.wavBytes);
        EXPECT_EQ(v1.pulses.size(), v2.pulses.size());
    }
}

} // namespace
} // namespace kivo::test
