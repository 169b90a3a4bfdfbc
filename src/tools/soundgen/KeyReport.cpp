#include "KeyReport.h"

#include "KeyTargets.h"
#include "ReleaseNames.h"
#include "Signal.h"
#include "WavReader.h"
#include "core/audio/analysis/Loudness.h"
#include "core/audio/analysis/PressMeasures.h"
#include "core/audio/analysis/TruePeak.h"
#include "core/audio/library/SoundNames.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace kivo::soundgen {

namespace {

std::string ms(const std::optional<double>& seconds) {
    return seconds ? std::to_string(static_cast<int>(std::lround(1000.0 * *seconds))) : "-";
}

std::string range(const Range& r, double scale = 1.0) {
    const auto end = [&](double v) {
        return std::isfinite(v) ? std::to_string(static_cast<int>(std::lround(v * scale))) : "";
    };
    return end(r.low) + ".." + end(r.high);
}

void printTargets(const char* family, const PressTargets& t, std::FILE* out) {
    std::fprintf(out,
                 "  target %-8s Cp %s Hz  <0.5k %s %%  >8k %s %%  att %.1f..%.1f ms  "
                 ">= %d transients in %.0f ms  L25 %s  L50 %s dB  d40 >= %.0f ms\n",
                 family, range(t.centroidHz).c_str(), range(t.below500, 100).c_str(),
                 range(t.above8k, 100).c_str(), t.minAttackMs, t.maxAttackMs, t.minTransients,
                 t.transientWindowMs, range(t.l25Db).c_str(), range(t.l50Db).c_str(), t.minD40Ms);
}

// Each release beside its press: how far under it, how much darker and softer.
bool printReleases(const std::filesystem::path& dir, std::FILE* out) {
    bool ok = true;
    const ReleaseTargets& t = kRelease;
    std::fprintf(out,
                 "\nReleases (real P10-P90: peak re press %.1f..%.1f dB, Cp %.0f..%.0f Hz, att "
                 "%.1f..%.1f ms, d20 %.1f..%.1f ms, %.0f-%.0f transients in 20 ms; darker and "
                 "softer than the press)\n",
                 t.peakRePressDb.low, t.peakRePressDb.high, t.centroidHz.low, t.centroidHz.high,
                 t.attackMs.low, t.attackMs.high, t.d20Ms.low, t.d20Ms.high, t.transientsIn20Ms.low,
                 t.transientsIn20Ms.high);
    std::fprintf(out, "%-24s %7s %6s %6s %6s %5s %4s %6s %6s\n", "file", "peakRe", "Cp", "pressCp",
                 "att", "pAtt", "d20", "n20", "M400");
    for (TypingProfile p : allCases<TypingProfile>()) {
        for (std::string_view n : allSampleNames(p)) {
            const std::string name = releaseSampleName(n);
            const auto press = readMonoWav(dir / (std::string(n) + ".wav"));
            const auto release = readMonoWav(dir / (name + ".wav"));
            if (!press || !release) {
                std::fprintf(out, "%-24s missing or unreadable\n", name.c_str());
                ok = false;
                continue;
            }
            const analysis::PressMeasures pm = analysis::measurePress(*press, kSampleRate);
            const analysis::PressMeasures m = analysis::measurePress(*release, kSampleRate);
            const double peakRe = m.peakDb - pm.peakDb;
            const bool inside =
                t.peakRePressDb.contains(peakRe) && t.centroidHz.contains(m.spectrum.centroidHz) &&
                m.spectrum.centroidHz < pm.spectrum.centroidHz &&
                t.attackMs.contains(1000 * m.attackSeconds) &&
                m.attackSeconds >= pm.attackSeconds && m.d20 && t.d20Ms.contains(1000 * *m.d20) &&
                t.transientsIn20Ms.contains(m.transientsWithin20ms);
            std::fprintf(out, "%-24s %+7.1f %6.0f %6.0f %6.2f %5.2f %4s %6d %6.1f  %s\n",
                         name.c_str(), peakRe, m.spectrum.centroidHz, pm.spectrum.centroidHz,
                         1000 * m.attackSeconds, 1000 * pm.attackSeconds, ms(m.d20).c_str(),
                         m.transientsWithin20ms, analysis::m400Loudness(*release, kSampleRate),
                         inside ? "ok" : "MISS");
            ok &= inside;
        }
    }
    return ok;
}

} // namespace

bool printKeyReport(const std::filesystem::path& dir, std::FILE* out) {
    bool ok = true;
    std::fprintf(out,
                 "%-16s %6s %6s %5s %5s %5s %5s %5s %4s %4s %4s %5s %5s %3s %3s %5s %5s "
                 "%6s %6s %6s\n",
                 "file", "Cp", "roll", "<.5k", ".5-2k", "2-8k", ">8k", "att", "d20", "d30", "d40",
                 "L25", "L50", "n20", "n50", "2nd", "2ndDb", "peak", "M400", "TP");
    for (TypingProfile p : allCases<TypingProfile>()) {
        std::vector<analysis::PressMeasures> keys;
        const auto names = allSampleNames(p); // key 1-5, space 1-2, enter 1-2, back 1-2
        for (std::size_t i = 0; i < names.size(); ++i) {
            {
                const std::string name(names[i]);
                const bool ordinary = i < 5;
                const auto samples = readMonoWav(dir / (name + ".wav"));
                if (!samples) {
                    std::fprintf(out, "%-16s missing or unreadable\n", name.c_str());
                    ok = false;
                    continue;
                }
                const analysis::PressMeasures m = analysis::measurePress(*samples, kSampleRate);
                const auto& s = m.spectrum;
                const bool second = m.transients.size() > 1;
                std::fprintf(
                    out,
                    "%-16s %6.0f %6.0f %5.1f %5.1f %5.1f %5.1f %5.2f %4s %4s %4s %5.1f %5.1f "
                    "%3d %3d %5.1f %5.1f %6.1f %6.1f %6.1f\n",
                    name.c_str(), s.centroidHz, s.rolloffHz, 100 * s.below500, 100 * s.from500To2k,
                    100 * s.from2kTo8k, 100 * s.above8k, 1000 * m.attackSeconds, ms(m.d20).c_str(),
                    ms(m.d30).c_str(), ms(m.d40).c_str(), m.l25Db, m.l50Db, m.transientsWithin20ms,
                    m.transientsWithin50ms, second ? 1000 * m.transients[1].seconds : 0.0,
                    second ? m.transients[1].levelDb : 0.0, m.peakDb,
                    analysis::m400Loudness(*samples, kSampleRate),
                    analysis::toDecibels(analysis::truePeak(*samples)));
                if (ordinary) {
                    keys.push_back(m);
                }
            }
        }
        const analysis::TakeSpread spread = analysis::spreadAcrossTakes(keys);
        std::fprintf(out,
                     "  %s keys: centroid CV %.0f %% (target %s %%), peak SD %.1f dB (target "
                     "%.1f..%.1f)\n",
                     std::string(sampleKey(p)).c_str(), 100 * spread.centroidCv,
                     range(kKeySpread.centroidCv, 100).c_str(), spread.peakSdDb,
                     kKeySpread.peakSdDb.low, kKeySpread.peakSdDb.high);
        printTargets("key", p == TypingProfile::modern ? kModernKey : kMinimalKey, out);
    }
    printTargets("big keys", kBigKey, out);
    std::fprintf(out,
                 "  (space: <0.5k up to %.0f %%; big keys lie under their profile's keys; "
                 "minimal keys' mean Cp <= %.2f x modern's)\n",
                 100 * kSpaceMaxBelow500, kMinimalOverModernCentroid);
    return printReleases(dir, out) && ok;
}

} // namespace kivo::soundgen
