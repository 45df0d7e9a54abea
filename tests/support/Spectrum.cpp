#include "Spectrum.h"

#include <cmath>
#include <complex>
#include <vector>

namespace Spectrum {

namespace {

using Complex = std::complex<double>;

int smallestFactor(int n)
{
    for (int p = 2; p * p <= n; ++p) {
        if (n % p == 0)
            return p;
    }
    return n;
}

// Mixed-radix decimation in time: a transform of n points splits into p
// transforms of n/p points, p the smallest prime factor of n; a prime length
// is transformed directly. roots[j] = e^(−2πij/N) for the whole length N; a
// transform of n points uses every (N/n)-th of them.
void transform(const Complex *in, int stride, Complex *out, int n,
               const std::vector<Complex> &roots, int rootStride)
{
    if (n == 1) {
        out[0] = in[0];
        return;
    }
    const int p = smallestFactor(n);
    const int m = n / p;
    const int total = int(roots.size());
    if (m == 1) {
        for (int k = 0; k < n; ++k) {
            Complex sum = 0;
            for (int j = 0; j < n; ++j)
                sum += in[j * stride] * roots[(qint64(j) * k * rootStride) % total];
            out[k] = sum;
        }
        return;
    }
    for (int r = 0; r < p; ++r)
        transform(in + r * stride, stride * p, out + r * m, m, roots, rootStride * p);
    std::vector<Complex> twiddled(static_cast<size_t>(p));
    for (int k = 0; k < m; ++k) {
        for (int r = 0; r < p; ++r)
            twiddled[size_t(r)] = out[r * m + k] * roots[(qint64(r) * k * rootStride) % total];
        for (int q = 0; q < p; ++q) {
            Complex sum = 0;
            for (int r = 0; r < p; ++r)
                sum += twiddled[size_t(r)] * roots[(qint64(r) * q * m * rootStride) % total];
            out[k + q * m] = sum;
        }
    }
}

} // namespace

QVector<double> magnitudes(const QVector<qint16> &samples)
{
    const int n = samples.size();
    if (n == 0)
        return {};
    std::vector<Complex> roots(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        roots[size_t(j)] = std::polar(1.0, -2 * M_PI * j / n);
    std::vector<Complex> in(samples.cbegin(), samples.cend());
    std::vector<Complex> out(static_cast<size_t>(n));
    transform(in.data(), 1, out.data(), n, roots, 1);
    QVector<double> result(n / 2 + 1);
    for (int k = 0; k < result.size(); ++k)
        result[k] = std::abs(out[size_t(k)]);
    return result;
}

double decibels(double a, double reference)
{
    return 20 * std::log10(a / reference);
}

} // namespace Spectrum
