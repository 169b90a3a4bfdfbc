#include "HeardReport.h"

#include "KeyTargets.h"
#include "Signal.h"
#include "WavReader.h"
#include "core/audio/analysis/ListenerMeasures.h"
#include "core/audio/library/SoundNames.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kivo::soundgen {

namespace {

double median(std::vector<double> v) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string bound(const Range& r, const char* format) {
    char low[32] = "";
    char high[32] = "";
    if (std::isfinite(r.low) && r.low != 0.0) {
        std::snprintf(low, sizeof low, format, r.low);
    }
    if (std::isfinite(r.high)) {
        std::snprintf(high, sizeof high, format, r.high);
    }
    if (low[0] == '\0') {
        return std::string("<= ") + high;
    }
    if (high[0] == '\0') {
        return std::string(">= ") + low;
    }
    return std::string(low) + ".." + high;
}

std::string spread(const RealSpread& s, const char* format) {
    char text[96];
    const std::string f = std::string(format) + " / " + format + " / " + format;
    std::snprintf(text, sizeof text, f.c_str(), s.p10, s.p50, s.p90);
    return text;
}

// One measure's family line: median, target, verdict, real distribution.
bool printMeasure(const char* what, double median, const Range& target, const char* format,
                  const std::string& real, std::FILE* out) {
    char value[32];
    std::snprintf(value, sizeof value, format, median);
    const bool inside = target.contains(median);
    std::fprintf(out, "    %-22s %8s  target %-12s %-4s  real %s\n", what, value,
                 bound(target, format).c_str(), inside ? "ok" : "MISS", real.c_str());
    return inside;
}

} // namespace

bool printHeardReport(const std::filesystem::path& dir, std::FILE* out) {
    using analysis::ListenerMeasures;
    bool ok = true;
    std::fprintf(out, "What a listener hears (medians per family; real: P10 / P50 / P90)\n");
    std::fprintf(out, "%-20s %7s %7s %7s %7s %7s\n", "file", "tonal5", "NTR dB", "flux", "flat dB",
                 "mfcc2SD");
    const auto line = [&](const std::string& name, const ListenerMeasures& m) {
        std::fprintf(out, "%-20s %7.3f %+7.1f %7.3f %7.1f %7.2f\n", name.c_str(), m.tonal5,
                     m.noiseToToneDb, m.flux, m.clickFlatnessDb, m.mfcc2Sd);
    };
    for (const HeardRow& row : kHeardRows) {
        std::vector<double> tonal5, ntr, flux, flat, mfcc;
        for (int v = 1; v <= variantCount(row.kind); ++v) {
            const std::string name = std::string(token(row.kind)) + "_" +
                                     std::string(sampleKey(row.profile)) + "_" + std::to_string(v);
            const auto samples = readMonoWav(dir / (name + ".wav"));
            if (!samples) {
                std::fprintf(out, "%-20s missing or unreadable\n", name.c_str());
                ok = false;
                continue;
            }
            const ListenerMeasures m = analysis::measureListener(*samples, kSampleRate);
            line(name, m);
            tonal5.push_back(m.tonal5);
            ntr.push_back(m.noiseToToneDb);
            flux.push_back(m.flux);
            flat.push_back(m.clickFlatnessDb);
            mfcc.push_back(m.mfcc2Sd);
        }
        const HeardTargets& t = row.targets;
        std::fprintf(out, "  %s %s median:\n", std::string(sampleKey(row.profile)).c_str(),
                     std::string(token(row.kind)).c_str());
        ok &= printMeasure("tonal5 10-60 ms", median(tonal5), t.tonal5, "%.2f",
                           spread(row.realTonal5, "%.2f"), out);
        ok &= printMeasure("flux 10-60 ms", median(flux), t.flux, "%.3f", spread(kRealFlux, "%.3f"),
                           out);
        ok &= printMeasure("noise-to-tone dB", median(ntr), t.noiseToToneDb, "%+.1f",
                           spread(kRealNoiseToToneDb, "%+.1f"), out);
        ok &= printMeasure("click flatness dB", median(flat), t.clickFlatnessDb, "%.1f",
                           spread(kRealClickFlatnessDb, "%.1f"), out);
        ok &= printMeasure("MFCC-2 SD", median(mfcc), t.mfcc2Sd, "%.2f",
                           spread(kRealMfcc2Sd, "%.2f"), out);
    }

    std::fprintf(out,
                 "\nMouse files (tonal5 over 2-20 ms; every file: tonal5 %s, click flatness "
                 "%s dB; one real mouse: %.2f, %.0f dB)\n",
                 bound(kClickTonal5, "%.2f").c_str(), bound(kClickFlatnessDb, "%.0f").c_str(),
                 kRealMouseTonal5, kRealMouseFlatnessDb);
    std::fprintf(out, "%-20s %7s %7s\n", "file", "tonal5", "flat dB");
    for (MouseTheme theme : allCases<MouseTheme>()) {
        for (std::string_view n : allSampleNames(theme)) {
            const std::string name(n);
            const auto samples = readMonoWav(dir / (name + ".wav"));
            if (!samples) {
                std::fprintf(out, "%-20s missing or unreadable\n", name.c_str());
                ok = false;
                continue;
            }
            const ListenerMeasures m =
                analysis::measureListener(*samples, kSampleRate, analysis::kClickTail);
            const bool inside =
                kClickTonal5.contains(m.tonal5) && kClickFlatnessDb.contains(m.clickFlatnessDb);
            std::fprintf(out, "%-20s %7.3f %7.1f  %s\n", name.c_str(), m.tonal5, m.clickFlatnessDb,
                         inside ? "ok" : "MISS");
            ok &= inside;
        }
    }
    return ok;
}

} // namespace kivo::soundgen
