// kivo-soundgen: renders Kivo's 99 launch samples as 48 kHz mono 16-bit WAV files.
//
//   kivo-soundgen OUTPUT_DIR [--report]
//   kivo-soundgen --measure-keys DIR
//   kivo-soundgen --measure-heard DIR
//
// The output depends on nothing but this program: every random choice comes from a fixed seed,
// so running it twice gives the same bytes (the shipped resources/Sounds is checked against a
// fresh run). --report prints one line of descriptors per file (duration, spectral centroid,
// loudness, true peak). Exit status 1 when a file cannot be written or a recipe missed its rules.
// --measure-keys prints the press measures of the typing files found in DIR with their targets;
// --measure-heard what a listener hears in the typing and mouse files, beside the real figures
// (exit status 1 when a family misses a target).
#include "HeardReport.h"
#include "KeyReport.h"
#include "Levelling.h"
#include "Pack.h"
#include "Signal.h"
#include "WavWriter.h"
#include "core/audio/analysis/Centroid.h"
#include "core/audio/analysis/TruePeak.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

void report(const kivo::soundgen::RenderedSample& sample) {
    using namespace kivo;
    const bool loop = sample.samples.size() > static_cast<std::size_t>(soundgen::kSampleRate);
    const double loudness =
        soundgen::loudnessOf(sample.samples, loop ? soundgen::LoudnessMeasure::integrated
                                                  : soundgen::LoudnessMeasure::m400);
    std::printf("%-24s %7.1f ms  Cp %6.0f Hz  %s %6.2f LUFS  TP %6.2f dBTP\n", sample.name.c_str(),
                1000.0 * static_cast<double>(sample.samples.size()) / soundgen::kSampleRate,
                analysis::spectralCentroid(sample.samples, soundgen::kSampleRate),
                loop ? "int " : "M400", loudness,
                analysis::toDecibels(analysis::truePeak(sample.samples)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr, "usage: kivo-soundgen OUTPUT_DIR [--report] | --measure-keys DIR | "
                             "--measure-heard DIR\n");
        return argc < 2 ? 2 : 0;
    }
    const std::string command = argv[1];
    if (command == "--measure-keys" || command == "--measure-heard") {
        if (argc < 3) {
            std::fprintf(stderr, "usage: kivo-soundgen %s DIR\n", command.c_str());
            return 2;
        }
        const bool ok = command == "--measure-keys"
                            ? kivo::soundgen::printKeyReport(argv[2], stdout)
                            : kivo::soundgen::printHeardReport(argv[2], stdout);
        return ok ? 0 : 1;
    }
    const std::filesystem::path dir = argv[1];
    const bool wantReport = argc > 2 && std::string(argv[2]) == "--report";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "kivo-soundgen: cannot create %s: %s\n", dir.c_str(),
                     ec.message().c_str());
        return 1;
    }

    kivo::soundgen::Warnings warnings;
    const kivo::soundgen::SampleList pack = kivo::soundgen::renderPack(warnings);
    int status = 0;
    for (const auto& sample : pack) {
        const auto written = kivo::soundgen::writeWav(dir / (sample.name + ".wav"), sample.samples);
        if (!written) {
            std::fprintf(stderr, "kivo-soundgen: %s.wav: %s\n", sample.name.c_str(),
                         written.error().c_str());
            status = 1;
        }
        if (wantReport) {
            report(sample);
        }
    }
    for (const auto& w : warnings) {
        std::fprintf(stderr, "kivo-soundgen: %s\n", w.c_str());
        status = 1;
    }
    return status;
}
