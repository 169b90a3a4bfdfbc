#include "core/audio/analysis/Fft.h"

#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace kivo::analysis {

namespace {

// The twiddle factors e^(sign 2 pi i q / n), q = 0 .. n-1, kept per length and direction for
// the thread's later transforms: an analysis run transforms many windows of a few lengths
// (the generator's take search reads thousands of one-second tail spectra), and computing the
// factors cost more than the butterflies. Each factor is computed exactly as it would be
// afresh, so caching changes no result. Bounded: emptied before a transform when it holds
// more than kTwiddleCacheLimit factors (see forwardDft), never during one (the recursion holds
// references into it).
constexpr std::size_t kTwiddleCacheLimit = std::size_t{1} << 21U; // 32 MiB of factors

struct TwiddleCache {
    std::map<std::pair<std::size_t, bool>, std::vector<Complex>> bySize;
    std::size_t held = 0;
};

TwiddleCache& twiddleCache() {
    thread_local TwiddleCache cache;
    return cache;
}

const std::vector<Complex>& twiddles(std::size_t n, double sign) {
    TwiddleCache& cache = twiddleCache();
    auto [it, fresh] = cache.bySize.try_emplace({n, sign > 0.0});
    if (fresh) {
        std::vector<Complex>& t = it->second;
        t.resize(n);
        for (std::size_t q = 0; q < n; ++q) {
            const double angle =
                sign * 2.0 * std::numbers::pi * static_cast<double>(q) / static_cast<double>(n);
            t[q] = Complex(std::cos(angle), std::sin(angle));
        }
        cache.held += n;
    }
    return it->second;
}

void trimTwiddleCache() {
    TwiddleCache& cache = twiddleCache();
    if (cache.held > kTwiddleCacheLimit) {
        cache.bySize.clear();
        cache.held = 0;
    }
}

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
    const std::vector<Complex>& roots = twiddles(n, sign);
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
    const std::vector<Complex>& twiddle = twiddles(n, sign);
    std::vector<Complex> out(n);
    const std::size_t p = smallestFactor(n);
    if (p == n) {
        for (std::size_t k = 0; k < n; ++k) {
            Complex sum{};
            // jk = (j * k) mod n, stepped instead of divided.
            for (std::size_t j = 0, jk = 0; j < n; ++j) {
                sum += x[j] * twiddle[jk];
                jk += k;
                if (jk >= n) {
                    jk -= n;
                }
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
    // Output bin k = block * m + km reads bin km of every sub-transform; the twiddle index
    // (r * k) mod n is stepped by r per bin instead of divided.
    std::vector<std::size_t> rk(p, 0);
    for (std::size_t block = 0, k = 0; block < p; ++block) {
        for (std::size_t km = 0; km < m; ++km, ++k) {
            Complex sum = sub[0][km];
            for (std::size_t r = 1; r < p; ++r) {
                sum += sub[r][km] * twiddle[rk[r]];
                rk[r] += r;
                if (rk[r] >= n) {
                    rk[r] -= n;
                }
            }
            out[k] = sum;
        }
    }
    return out;
}

} // namespace

std::vector<Complex> forwardDft(std::span<const Complex> x) {
    trimTwiddleCache();
    return transform(x, -1.0);
}

std::vector<Complex> inverseDft(std::span<const Complex> spectrum) {
    trimTwiddleCache();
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
