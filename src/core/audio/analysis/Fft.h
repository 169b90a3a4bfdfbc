#pragma once

// Discrete Fourier transforms for offline analysis and synthesis (sound generation, tests).
// Mixed radix: any length is accepted; lengths whose prime factors are small (powers of two,
// 96000 = 2^8 * 3 * 5^3) are fast, a large prime factor falls back to a direct sum. Allocates;
// never call it from the render thread.

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace kivo::analysis {

using Complex = std::complex<double>;

// Forward transform X[k] = sum x[n] e^(-2 pi i k n / N). Unnormalised.
std::vector<Complex> forwardDft(std::span<const Complex> x);
// Inverse transform x[n] = (1/N) sum X[k] e^(+2 pi i k n / N).
std::vector<Complex> inverseDft(std::span<const Complex> spectrum);

// Spectrum of a real signal zero-padded (or truncated) to n points: bins 0 .. n/2.
std::vector<Complex> realSpectrum(std::span<const float> x, std::size_t n);
// Real signal of length n from its bins 0 .. n/2 (the other half is the conjugate mirror;
// the imaginary parts of bin 0 and, for even n, bin n/2 are ignored).
std::vector<double> realFromSpectrum(std::span<const Complex> halfSpectrum, std::size_t n);

// Smallest power of two >= n (1 for n = 0).
std::size_t nextPowerOfTwo(std::size_t n);

} // namespace kivo::analysis
