#pragma once

#include <QVector>

// The spectrum of a stretch of samples, for checking what a generated tone
// contains besides what was asked for.
namespace Spectrum {

// Magnitudes of the discrete Fourier transform of the samples, bins 0 to
// n/2, with n the number of samples (any length; n = the sample rate gives
// 1 Hz bins). No window: stretches that hold whole cycles of the tone keep
// each component in its own bin. A sinusoid of amplitude a shows as a·n/2.
QVector<double> magnitudes(const QVector<qint16> &samples);

// a relative to reference, in decibels.
double decibels(double a, double reference);

} // namespace Spectrum
