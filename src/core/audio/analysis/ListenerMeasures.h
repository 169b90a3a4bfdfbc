#pragma once

// Five measures that tell a synthesised key press from a recorded one by ear: whether the tail
// after the click is a few steady tones or a dense, noisy body (tonal5, noise-to-tone ratio,
// spectral flux), whether the click itself is broadband (click flatness), and how much the
// colour of the press moves over its life (the spread of mel-cepstral coefficient 2).
// Taken the way the real-keyboard reference figures were taken, on the signal the press
// measures read (mean removed, trimmed to 1 ms before the onset; PressMeasures.h). Bands stop
// at 12 kHz because most recorded references are lossy-coded. Offline only (allocates).

#include <span>
#include <vector>

namespace kivo::analysis {

// Where the tail spectrum is taken, in seconds after the onset: 10-60 ms for a key press; a
// mouse click, which is short, is read over 2-20 ms.
struct TailWindow {
    double fromSeconds = 0.010;
    double toSeconds = 0.060;
};
inline constexpr TailWindow kKeyTail{0.010, 0.060};
inline constexpr TailWindow kClickTail{0.002, 0.020};

// A measure with nothing to read (a tail window past the end of the file, no frame in its time
// range) is NaN, which no target range contains.
struct ListenerMeasures {
    bool silent = true;
    // Share (0..1) of the tail's 150 Hz-12 kHz power in its five strongest 21 Hz windows, each
    // at least 50 Hz from the others: one decaying sine gives 0.61, white noise 0.05.
    double tonal5 = 0.0;
    // Tail power away from its partials over the power within 30 Hz of one, dB (at most +40).
    double noiseToToneDb = 0.0;
    // Mean change of the normalised frame spectrum from frame to frame, 10-60 ms after the onset
    // (0 steady, 1 disjoint; white noise about 0.23).
    double flux = 0.0;
    // Mean spectral flatness of the frames 0-10 ms after the onset, dB (white noise about -2.6).
    double clickFlatnessDb = 0.0;
    // Population standard deviation of mel-cepstral coefficient 2 (40 mel bands 60 Hz-12 kHz,
    // log10 power, orthonormal DCT-II, the level term counted as coefficient 0) over the frames
    // from the onset to 90 ms that lie within 60 dB of the loudest frame.
    double mfcc2Sd = 0.0;
};

ListenerMeasures measureListener(std::span<const float> input, double sampleRate,
                                 TailWindow tail = kKeyTail);

// The tail spectrum's two figures, on a signal already trimmed (onset at index `onset`).
struct TailTone {
    double tonal5 = 0.0;
    double noiseToToneDb = 0.0;
};
TailTone tailTone(std::span<const double> x, std::size_t onset, double sampleRate, TailWindow tail);

// The short-time frames every other measure reads: 10 ms Hann windows every 2.5 ms from the
// first sample of the trimmed signal, as many as fit, 1024-point power spectra (bins 0..512).
// A frame's time is its centre, in seconds after the onset (the first frame's is 4 ms: its
// window starts 1 ms before the onset).
struct Frame {
    double seconds;
    std::vector<double> power;
};
std::vector<Frame> pressFrames(std::span<const double> x, std::size_t onset, double sampleRate);

} // namespace kivo::analysis
