// The receiver figures and the decile table.
#include "receiver/receiver_figures.h"

#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace kelvo {
namespace {

// dB to natural-log units: a ratio r is exp(db * nepers_per_db).
constexpr double nepers_per_db = std::numbers::ln10 / 10.0;

// Beyond this exp() overflows a double.
constexpr double largest_exp_argument = 709.0;

// Rows 1..5 of the environment table; quiet rural has no spread.
constexpr std::array<std::optional<DecileSpread>, 5> decile_table = {{
    DecileSpread{11.0, 6.7},  // business
    DecileSpread{10.6, 5.3},  // residential
    DecileSpread{9.2, 4.6},   // rural
    std::nullopt,             // quiet rural
    DecileSpread{2.0, 2.0},   // galactic
}};

}  // namespace

double operating_noise_factor_db(double fa_db, double nf_db) {
  // fa + fr - 1 = hi * (1 + (lo - 1) / hi), with hi and lo the larger and
  // smaller ratio, so F = Hi + 10*log10(1 + expm1(Lo) * exp(-Hi)) in dB.
  // Neither ratio is formed: the correction term is at most about 1, and
  // expm1 keeps lo - 1 exact where lo is close to 1 (NF near 0 dB).
  const double hi = std::fmax(fa_db, nf_db);
  const double lo = std::fmin(fa_db, nf_db);
  if (std::isinf(hi)) return hi;
  const double a = lo * nepers_per_db;
  const double b = hi * nepers_per_db;
  // When lo's ratio would overflow, so would hi's: exp(-b) is then 0, and
  // the term is exp(a - b) alone.
  const double term = a > largest_exp_argument ? std::exp(a - b) : std::expm1(a) * std::exp(-b);
  return hi + std::log1p(term) / nepers_per_db;
}

std::optional<double> receiver_own_noise_db(double nf_db) {
  if (!(nf_db > 0)) return std::nullopt;
  // fr - 1 = fr * (1 - 1/fr): NF plus a correction that expm1 keeps exact for
  // a small NF and that vanishes for a large one, where fr would overflow.
  const double x = nf_db * nepers_per_db;
  return nf_db + 10.0 * std::log10(-std::expm1(-x));
}

std::optional<double> external_noise_margin_db(double fa_db, double nf_db) {
  const std::optional<double> own = receiver_own_noise_db(nf_db);
  if (!own) return std::nullopt;
  return fa_db - *own;
}

double noise_floor_dbw(double noise_factor_db, double bandwidth_khz) {
  return noise_factor_db + 10.0 * std::log10(bandwidth_khz * 1000.0) + kt0_dbw_per_hz;
}

ReceiverFigures receiver_figures(double fa_db, double nf_db, double bandwidth_khz,
                                 double snr_db) {
  ReceiverFigures r;
  r.operating_noise_factor_db = operating_noise_factor_db(fa_db, nf_db);
  r.margin_db = external_noise_margin_db(fa_db, nf_db);
  r.receiver_degradation_db = r.operating_noise_factor_db - fa_db;
  r.noise_floor_dbw = noise_floor_dbw(r.operating_noise_factor_db, bandwidth_khz);
  r.noise_floor_dbm = dbw_to_dbm(r.noise_floor_dbw);
  r.signal_dbw = r.noise_floor_dbw + snr_db;
  r.signal_dbm = dbw_to_dbm(r.signal_dbw);
  return r;
}

std::optional<DecileSpread> decile_spread(int environment_row) {
  if (environment_row < 1 || environment_row > static_cast<int>(decile_table.size()))
    throw std::out_of_range("environment row out of 1..5");
  return decile_table[static_cast<std::size_t>(environment_row - 1)];
}

DecileFigures decile_figures(int environment_row, double fa_db, std::optional<double> nf_db) {
  DecileFigures d;
  const std::optional<DecileSpread> spread = decile_spread(environment_row);
  if (!spread) return d;
  d.upper_noise_factor_db = fa_db + spread->upper_db;
  d.lower_noise_factor_db = fa_db - spread->lower_db;
  if (nf_db) {
    d.upper_margin_db = external_noise_margin_db(*d.upper_noise_factor_db, *nf_db);
    d.lower_margin_db = external_noise_margin_db(*d.lower_noise_factor_db, *nf_db);
  }
  return d;
}

}  // namespace kelvo
