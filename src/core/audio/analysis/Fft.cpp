#include "core/audio/analysis/Fft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace kivo::analysis {

namespace {

std::size_t smallestFactor(std::size_t n) {
    for (std::size_t p = 2; p * p <= n; ++p) {
        if (n % p == 0) {
            return p;
        }
    }
    return n;
}

// In-place iterative radix-2 transform for power-of-two lengths: the common case (analysis
// windows are padded to powers of two), done without the recursion's allocations.
void radix2InPlace(std::vector<Complex>& a, double sign) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1U;
        for (; (j & bit) != 0; bit >>= 1U) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    std::vector<Complex> roots(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k) {
        const double angle =
            sign * 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
        roots[k] = Complex(std::cos(angle), std::sin(angle));
    }
    for (std::size_t len = 2; len <= n; len <<= 1U) {
        const std::size_t stride = n / len;
        const std::size_t half = len / 2;
        for (std::size_t start = 0; start < n; start += len) {
            for (std::size_t k = 0; k < half; ++k) {
                const Complex t = a[start + k + half] * roots[k * stride];
                a[start + k + half] = a[start + k] - t;
                a[start + k] += t;
            }
        }
    }
}

// Recursive decimation in time over the smallest prime factor p of n: p interleaved
// sub-transforms of length n/p, then one butterfly of radix p per output bin.
std::vector<Complex> transform(std::span<const Complex> x, double sign) {
    const std::size_t n = x.size();
    if (n <= 1) {
        return {x.begin(), x.end()};
    }
    if ((n & (n - 1)) == 0) {
        std::vector<Complex> a(x.begin(), x.end());
        radix2InPlace(a, sign);
        return a;
    }
    std::vector<Complex> twiddle(n);
    for (std::size_t q = 0; q < n; ++q) {
        const double angle =
            sign * 2.0 * std::numbers::pi * static_cast<double>(q) / static_cast<double>(n);
        twiddle[q] = Complex(std::cos(angle), std::sin(angle));
    }
    std::vector<Complex> out(n);
    const std::size_t p = smallestFactor(n);
    if (p == n) {
        for (std::size_t k = 0; k < n; ++k) {
            Complex sum{};
            for (std::size_t j = 0; j < n; ++j) {
                sum += x[j] * twiddle[(j * k) % n];
            }
            out[k] = sum;
        }
        return out;
    }
    const std::size_t m = n / p;
    std::vector<std::vector<Complex>> sub(p);
    std::vector<Complex> part(m);
    for (std::size_t r = 0; r < p; ++r) {
        for (std::size_t j = 0; j < m; ++j) {
            part[j] = x[j * p + r];
        }
        sub[r] = transform(part, sign);
    }
    for (std::size_t k = 0; k < n; ++k) {
        Complex sum = sub[0][k % m];
        for (std::size_t r = 1; r < p; ++r) {
            sum += sub[r][k % m] * twiddle[(r * k) % n];
        }
        out[k] = sum;
    }
    return out;
}

} // namespace

std::vector<Complex> forwardDft(std::span<const Complex> x) {
    return transform(x, -1.0);
}

std::vector<Complex> inverseDft(std::span<const Complex> spectrum) {
    std::vector<Complex> out = transform(spectrum, 1.0);
    const double scale = out.empty() ? 1.0 : 1.0 / static_cast<double>(out.size());
    for (Complex& c : out) {
        c *= scale;
    }
    return out;
}

std::vector<Complex> realSpectrum(std::span<const float> x, std::size_t n) {
    std::vector<Complex> padded(n);
    for (std::size_t i = 0; i < n && i < x.size(); ++i) {
        padded[i] = Complex(x[i], 0.0);
    }
    std::vector<Complex> full = forwardDft(padded);
    full.resize(n / 2 + 1);
    return full;
}

std::vector<double> realFromSpectrum(std::span<const Complex> halfSpectrum, std::size_t n) {
    std::vector<Complex> full(n);
    for (std::size_t k = 0; k <= n / 2 && k < halfSpectrum.size(); ++k) {
        full[k] = halfSpectrum[k];
        if (k != 0 && n - k != k) {
            full[n - k] = std::conj(halfSpectrum[k]);
        }
    }
    if (n > 0) {
        full[0] = Complex(full[0].real(), 0.0);
        if (n % 2 == 0) {
            full[n / 2] = Complex(full[n / 2].real(), 0.0);
        }
    }
    const std::vector<Complex> time = inverseDft(full);
    std::vector<double> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = time[i].real();
    }
    return out;
}

std::size_t nextPowerOfTwo(std::size_t n) {
    std::size_t p = 1;
    while (p < n) {
        p <<= 1U;
    }
    return p;
}

} // namespace kivo::analysis
