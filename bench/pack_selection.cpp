// Selection of a keyboard sound pack to its first sound: from TypingPackLoader::select on the
// main thread to the moment the input thread's key press finds the pack's sample (the loader's
// worker reads, decodes and converts every sound, stores it in the cache and publishes the key
// map). Two generated packs: a typical multi pack (100 files of 80 ms, 44.1 kHz stereo 16-bit,
// resampled and downmixed on load) and a typical single pack (one 20 s sprite, 100 slices).
#include "core/audio/library/SampleCache.h"
#include "core/ports/LogSink.h"
#include "core/soundpack/TypingPackSelection.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class MapCache final : public kivo::SampleCache {
public:
    bool contains(std::string_view name) override { return buffers.count(std::string(name)) > 0; }
    void store(std::string_view name, kivo::PcmBuffer buffer) override {
        buffers.insert_or_assign(std::string(name), kivo::toAudioBuffer(std::move(buffer)));
    }
    void storeAll(kivo::NamedBuffers named) override {
        for (auto& [name, buffer] : named) {
            buffers.insert_or_assign(std::move(name), std::move(buffer));
        }
    }
    void removeAll(std::string_view prefix) override {
        std::erase_if(buffers, [&](const auto& entry) { return entry.first.starts_with(prefix); });
    }
    std::map<std::string, std::shared_ptr<const kivo::AudioBuffer>> buffers;
};

class NullLog final : public kivo::LogSink {
public:
    void writeLine(std::string_view) override {}
};

void writeWav(const fs::path& path, double seconds, int rate, int channels) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> data(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = 0.3F * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    }
    sf_writef_float(file, data.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
}

struct Packs {
    fs::path root;
    Packs() {
        std::string pattern = (fs::temp_directory_path() / "kivo-bench-packs-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        const fs::path multi = root / "multi";
        fs::create_directories(multi);
        std::string defines;
        for (int i = 0; i < 100; ++i) {
            const std::string name = "k" + std::to_string(i) + ".wav";
            writeWav(multi / name, 0.08, 44100, 2);
            defines += (i == 0 ? "" : ",") + std::string("\"") + std::to_string(1 + i % 88) +
                       (i < 88 ? "" : "00") + "\":\"" + name + "\"";
        }
        std::ofstream(multi / "config.json")
            << R"({"key_define_type":"multi","sound":"k0.wav","defines":{)" << defines << "}}";
        const fs::path single = root / "single";
        fs::create_directories(single);
        writeWav(single / "sound.wav", 20.0, 44100, 2);
        defines.clear();
        for (int i = 0; i < 100; ++i) {
            defines += (i == 0 ? "" : ",") + std::string("\"") + std::to_string(1 + i % 88) +
                       (i < 88 ? "" : "00") + "\":[" + std::to_string(i * 190) + ",120]";
        }
        std::ofstream(single / "config.json")
            << R"({"key_define_type":"single","sound":"sound.wav","defines":{)" << defines << "}}";
    }
    ~Packs() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

Packs& packs() {
    static Packs instance;
    return instance;
}

void BM_SelectionToFirstPackSound(benchmark::State& state, const char* id) {
    NullLog log;
    for (auto _ : state) {
        MapCache cache;
        kivo::TypingPackSelection selection;
        kivo::TypingPackLoader loader(packs().root, cache, selection, log,
                                      kivo::TypingPackLoader::Mode::background);
        loader.select(id);
        loader.waitUntilSettled();
        const kivo::PackKeyMap* keys = selection.current();
        if (keys == nullptr || !cache.contains(keys->nameFor(0))) {
            state.SkipWithError("the pack did not load");
            break;
        }
        benchmark::DoNotOptimize(keys->nameFor(49));
    }
}

BENCHMARK_CAPTURE(BM_SelectionToFirstPackSound, multi_100_files, "multi")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SelectionToFirstPackSound, single_20s_sprite, "single")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
