// The receiver figures and the decile table. Every figure is a sum of the
// double inputs and double-double values (the own noise, the logarithms)
// rounded once at the end, so no figure is worked from another's rounded
// value: the floor in dBm is not the floor in dBW plus 30 in double, but the
// exact sum rounded.
#include "receiver/receiver_figures.h"

#include <array>
#include <stdexcept>

#include "receiver/double_double.h"

namespace kelvo {
namespace {

using dd::DoubleDouble;

constexpr DoubleDouble exactly(double x) { return {x, 0}; }

// Beyond this many dB a ratio 10^(-x/10) is below 10^-400: it adds nothing
// to a double-double sum of magnitude 1, and its exponential underflows.
constexpr double negligible_db = 4000;

// 10*log10(e^u - 1) for u = NF * ln10/10, NF > 0, in three ranges: for a tiny
// NF, ln(u) + u/2 (the next term, u^2/24, is below 2^-1000 of it); up to a
// few dB, the logarithm of expm1, which keeps its precision as u goes to 0;
// above, NF + 10*log10(1 - e^-u), which never forms e^u.
DoubleDouble own_noise(double nf_db) {
  const DoubleDouble k = dd::db_per_neper();
  const DoubleDouble c = dd::nepers_per_db();
  if (nf_db < 0x1p-500) {
    const DoubleDouble ln_u = dd::add(dd::log(exactly(nf_db)), dd::log(c));
    return dd::add(dd::multiply(k, ln_u), exactly(nf_db / 2));  // k * u/2 = NF/2
  }
  if (nf_db <= 4) return dd::multiply(k, dd::log(dd::expm1(dd::multiply(c, exactly(nf_db)))));
  if (nf_db > negligible_db) return exactly(nf_db);
  const DoubleDouble minus_ratio = dd::subtract({}, dd::exp(dd::multiply(c, exactly(-nf_db))));
  return dd::add(exactly(nf_db), dd::multiply(k, dd::log1p(minus_ratio)));
}

// F - Fa = 10*log10(1 + 10^(d/10)) for d = own noise - Fa, about the larger
// of the two terms: for d > 0, d + 10*log10(1 + 10^(-d/10)). Never negative,
// never infinite. As the correction term and whether d is part of the sum.
struct Degradation {
  bool receiver_larger = false;  // d > 0: the sum is d + term
  DoubleDouble term;
};

Degradation degradation(double fa_db, DoubleDouble own_noise_db) {
  const DoubleDouble d = dd::subtract(own_noise_db, exactly(fa_db));
  Degradation g{d.hi > 0, {}};
  const DoubleDouble smaller_over_larger = g.receiver_larger ? dd::subtract({}, d) : d;  // <= 0 dB
  if (smaller_over_larger.hi < -negligible_db) return g;
  const DoubleDouble ratio = dd::exp(dd::multiply(dd::nepers_per_db(), smaller_over_larger));
  g.term = dd::multiply(dd::db_per_neper(), dd::log1p(ratio));
  return g;
}

// F in dB as two double-doubles whose exact sum it is: Fa + term, or, where
// the receiver's noise is the larger, own noise + term (Fa cancels).
struct OperatingNoiseFactor {
  DoubleDouble larger;
  DoubleDouble term;
};

OperatingNoiseFactor operating_noise_factor(double fa_db, const std::optional<DoubleDouble>& own) {
  if (!own) return {exactly(fa_db), {}};
  const Degradation g = degradation(fa_db, *own);
  return {g.receiver_larger ? *own : exactly(fa_db), g.term};
}

// 10*log10(b); exact where b is a power of ten, as 10 kHz is, so that a floor
// on a half-way point rounds as the exact figure does.
DoubleDouble bandwidth_db(double b) {
  double power = 1;
  for (int k = 0; k <= 22; ++k, power *= 10)  // 10^22 is the last exact one
    if (b == power) return exactly(10.0 * k);
  return dd::multiply(dd::db_per_neper(), dd::log(exactly(b)));
}

// Environment rows 1..5 of the table; quiet rural has no spread.
constexpr std::array<std::optional<DecileSpread>, 5> decile_table = {{
    DecileSpread{11.0, 6.7},  // business
    DecileSpread{10.6, 5.3},  // residential
    DecileSpread{9.2, 4.6},   // rural
    std::nullopt,             // quiet rural
    DecileSpread{2.0, 2.0},   // galactic
}};

std::optional<double> margin_over(double noise_factor_db, const std::optional<DoubleDouble>& own) {
  if (!own) return std::nullopt;
  return dd::rounded_sum({noise_factor_db, -own->hi, -own->lo});
}

std::optional<DoubleDouble> own_noise_if_any(double nf_db) {
  if (nf_db == 0) return std::nullopt;
  return own_noise(nf_db);
}

}  // namespace

std::optional<double> receiver_own_noise_db(double nf_db) {
  const std::optional<DoubleDouble> own = own_noise_if_any(nf_db);
  if (!own) return std::nullopt;
  return own->hi;
}

double operating_noise_factor_db(double fa_db, double nf_db) {
  const OperatingNoiseFactor f = operating_noise_factor(fa_db, own_noise_if_any(nf_db));
  return dd::rounded_sum({f.larger.hi, f.larger.lo, f.term.hi, f.term.lo});
}

std::optional<double> external_noise_margin_db(double fa_db, double nf_db) {
  return margin_over(fa_db, own_noise_if_any(nf_db));
}

ReceiverNoise receiver_noise(double nf_db, std::optional<double> bandwidth_khz) {
  return {nf_db, own_noise_if_any(nf_db), bandwidth_khz, bandwidth_khz ? bandwidth_db(*bandwidth_khz) : DoubleDouble{}};
}

ReceiverFigures receiver_figures(double fa_db, double nf_db, double bandwidth_khz, double snr_db) {
  return receiver_figures(fa_db, receiver_noise(nf_db), bandwidth_khz, snr_db);
}

ReceiverFigures receiver_figures(double fa_db, const ReceiverNoise& receiver, double bandwidth_khz,
                                 double snr_db) {
  const std::optional<DoubleDouble>& own = receiver.own_noise_db;
  const OperatingNoiseFactor f = operating_noise_factor(fa_db, own);
  // 10*log10(1000 b) - 204 = 10*log10(b) - 174, b in kHz.
  const DoubleDouble b =
      receiver.bandwidth_khz == bandwidth_khz ? receiver.bandwidth_db : bandwidth_db(bandwidth_khz);
  const double floor_offset = 30 + kt0_dbw_per_hz;
  const auto floor_plus = [&](double a, double b2 = 0) {
    return dd::rounded_sum({f.larger.hi, f.larger.lo, f.term.hi, f.term.lo, b.hi, b.lo, floor_offset, a, b2});
  };
  ReceiverFigures r;
  r.operating_noise_factor_db = dd::rounded_sum({f.larger.hi, f.larger.lo, f.term.hi, f.term.lo});
  r.margin_db = margin_over(fa_db, own);
  r.receiver_degradation_db =
      f.larger.hi == fa_db && f.larger.lo == 0
          ? dd::rounded_sum({f.term.hi, f.term.lo})
          : dd::rounded_sum({f.larger.hi, f.larger.lo, -fa_db, f.term.hi, f.term.lo});
  r.noise_floor_dbw = floor_plus(0);
  r.noise_floor_dbm = floor_plus(30);
  r.signal_dbw = floor_plus(snr_db);
  r.signal_dbm = floor_plus(snr_db, 30);
  return r;
}

std::optional<DecileSpread> decile_spread(int environment_row) {
  if (environment_row < 1 || environment_row > static_cast<int>(decile_table.size()))
    throw std::out_of_range("environment row out of 1..5");
  return decile_table[static_cast<std::size_t>(environment_row - 1)];
}

DecileFigures decile_figures(int environment_row, double fa_db, const ReceiverNoise* receiver) {
  DecileFigures d;
  const std::optional<DecileSpread> spread = decile_spread(environment_row);
  if (!spread) return d;
  d.upper_noise_factor_db = fa_db + spread->upper_db;
  d.lower_noise_factor_db = fa_db - spread->lower_db;
  if (receiver) {
    d.upper_margin_db = margin_over(*d.upper_noise_factor_db, receiver->own_noise_db);
    d.lower_margin_db = margin_over(*d.lower_noise_factor_db, receiver->own_noise_db);
  }
  return d;
}

DecileFigures decile_figures(int environment_row, double fa_db, std::optional<double> nf_db) {
  if (!nf_db) return decile_figures(environment_row, fa_db, nullptr);
  const ReceiverNoise receiver = receiver_noise(*nf_db);
  return decile_figures(environment_row, fa_db, &receiver);
}

}  // namespace kelvo
