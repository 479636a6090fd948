// Residuals of a model curve against measured data, and the figures of merit
// the fit report shows.
//
// For model values m_i and measured values y_i (i = 1 ... n):
// - ChiSquared: r_i = (m_i - y_i) / sigma_i with the standard errors sigma_i
//   of the data.  Without them, counting statistics: sigma_i = sqrt(y_i).  A
//   point with y_i <= 0 then takes the smallest sqrt(y_j) of the points with
//   y_j > 0 (a zero count of counting data gets sigma 1 whenever a single
//   count was measured somewhere, the usual choice; and no point is weighted
//   more than the best measured one).  Data without any y_j > 0 cannot be
//   weighted this way: an error.
// - Log: r_i = log10(max(m_i, f)) - log10(max(y_i, f)) with the floor
//   f = 1e-3 * (the smallest y_j > 0).  A measured value <= 0 compares with
//   the floor, three decades below anything measured, and a model value <= 0
//   gives a large but finite residual, so a fit always sees a number.  Data
//   without any y_j > 0, or whose smallest y_j > 0 lies below 1000 times the
//   smallest normal number (about 2.2e-305, where the floor would become a
//   denormal number or 0): an error.
// - Relative: r_i = (m_i - y_i) / |y_i|; a point with y_i = 0 divides by the
//   smallest |y_j| > 0 instead.  Data that are all zero: an error.
// A model value that is NaN or infinite gives a NaN residual (the
// Levenberg-Marquardt fit then stops with "a residual is not finite").
#pragma once

#include <string>
#include <vector>

namespace tessarin {

enum class ResidualKind { ChiSquared, Log, Relative };

// The kind named "chi2", "log" or "relative"; false otherwise.
bool ParseResidualKind(const std::string& name, ResidualKind* kind);

// The n residuals of the model against y (sigma empty, or n standard errors,
// each finite and > 0).  Returns false with a message in `error` when the
// lengths differ, a sigma is not usable, or the data cannot be weighted.
bool ComputeResiduals(const std::vector<double>& model, const std::vector<double>& y,
                      const std::vector<double>& sigma, ResidualKind kind,
                      std::vector<double>* residuals, std::string* error);

// chi^2 = sum of r_i^2.
double ChiSquared(const std::vector<double>& residuals);

// chi^2 / (n - p) for n points and p fitted parameters: the reduced chi^2,
// about 1 for a model that fits within the standard errors.  NaN when
// n <= p (no degrees of freedom left).
double ReducedChiSquared(double chi2, int points, int parameters);

} // namespace tessarin
