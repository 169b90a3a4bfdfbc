#pragma once

// Measures of one key press, taken the way the real-keyboard reference figures were taken, so
// our key sounds can be set beside real switches number for number: where the press starts, how
// fast it rises, how long and how loud it rings, where its first 30 ms sit in frequency, how
// many separate events (switch click, bottom-out, stabiliser) it holds, and how much a family of
// takes varies. Offline only (allocates).
//
// All levels are in dB relative to the peak of the envelope e: the 1 ms centred sliding RMS of
// the signal with its mean removed. The signal is trimmed to 1 ms before its onset (the first
// sample with e at least 25 dB under the peak) before anything else is read.

#include <optional>
#include <span>
#include <vector>

namespace kivo::analysis {

struct PressSpectrum {
    double centroidHz = 0.0; // power-weighted
    double rolloffHz = 0.0;  // 85 % of the power lies below
    double below500 = 0.0;   // power shares, 0..1, of the four bands
    double from500To2k = 0.0;
    double from2kTo8k = 0.0;
    double above8k = 0.0;
};

struct Transient {
    double seconds; // after the onset (the onset itself is 0)
    double levelDb; // highest 1 ms peak-held level in the 3 ms after its edge, re that
                    // envelope's own peak
};

struct PressMeasures {
    bool silent = true;
    double onsetSeconds = 0.0; // in the signal as given
    double peakDb = 0.0;       // the envelope's peak, dBFS
    double peakSeconds = 0.0;  // main peak, after the onset
    double attackSeconds = 0.0;
    // Main peak to the last sample with e >= peak - 20/30/40 dB; none when the signal's floor
    // (median e over its last 10 ms) is not at least 6 dB below that threshold.
    std::optional<double> d20, d30, d40;
    double l25Db = 0.0; // median e 20-30 ms after the main peak (-infinity for silence there)
    double l50Db = 0.0; // median e 45-55 ms after the main peak
    PressSpectrum spectrum;
    std::vector<Transient> transients; // the onset first, then each later edge
    int transientsWithin20ms = 0;
    int transientsWithin50ms = 0;
};

PressMeasures measurePress(std::span<const float> input, double sampleRate);

// The signal as every press measure reads it: mean removed, trimmed to 1 ms before the onset
// (the first sample whose envelope e is at least 25 dB under e's peak). Empty for silence.
struct TrimmedPress {
    std::vector<double> x;
    std::size_t onset = 0;  // index of the onset in x (1 ms in, unless the input starts later)
    std::size_t offset = 0; // index in the input of x[0]
};
TrimmedPress trimToOnset(std::span<const float> input, double sampleRate);

// The envelope e of the measures above: 1 ms centred sliding RMS (samples outside the signal
// count as silence).
std::vector<double> pressEnvelope(std::span<const double> x, double sampleRate);

// The spectrum of `count` samples from `start` (zeros past the end), rectangular window,
// 8192-point power spectrum.
PressSpectrum pressSpectrum(std::span<const double> x, std::size_t start, std::size_t count,
                            double sampleRate);

// Rising edges of the 1 ms peak-held dB envelope that rise at least 6 dB within 3 ms to at
// least -25 dB re its peak; edges under 2 ms apart merge, and the onset (sample index `onset`)
// is the first. Times are after the onset.
std::vector<Transient> pressTransients(std::span<const double> x, std::size_t onset,
                                       double sampleRate);

struct TakeSpread {
    double centroidCv = 0.0; // population standard deviation over mean of the 30 ms centroids
    double peakSdDb = 0.0;   // population standard deviation of the peak levels, dB
};

// Spread over the takes of one family (the five ordinary keys of a profile); zeros for none.
TakeSpread spreadAcrossTakes(std::span<const PressMeasures> takes);

} // namespace kivo::analysis
