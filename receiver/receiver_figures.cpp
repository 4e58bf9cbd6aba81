// The receiver figures and the decile table. Every figure is a sum of the
// double inputs and double-double values (the own noise, the logarithms)
// rounded once at the end, so no figure is worked from another's rounded
// value: the floor in dBm is not the floor in dBW plus 30 in double, but the
// exact sum rounded.
#include "receiver/receiver_figures.h"

#include <array>
#include <limits>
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

// 10*log10(t / T0) for t > 0 K; exactly 0 at T0.
DoubleDouble temperature_db(double t_k) {
  return dd::multiply(dd::db_per_neper(), dd::log(dd::divide(exactly(t_k), exactly(reference_temperature_k))));
}

// 10*log10((l - 1) t/T0): a loss's own noise above kT0 at its input, where
// there is one (a loss above 0 dB at a temperature above 0 K).
std::optional<DoubleDouble> loss_noise_db(double loss_db, double t_k) {
  if (loss_db == 0 || t_k == 0) return std::nullopt;
  return dd::add(own_noise(loss_db), temperature_db(t_k));
}

// 10*log10(10^(x/10) + 10^(y/10)), about the larger: for x >= y,
// x + 10*log10(1 + 10^((y - x)/10)). An empty operand is no noise.
std::optional<DoubleDouble> power_sum_db(const std::optional<DoubleDouble>& x, const std::optional<DoubleDouble>& y) {
  if (!x) return y;
  if (!y) return x;
  const DoubleDouble d = dd::subtract(*x, *y);
  const bool x_larger = d.hi >= 0;
  const DoubleDouble& larger = x_larger ? *x : *y;
  const DoubleDouble below = x_larger ? dd::subtract({}, d) : d;  // <= 0 dB
  if (below.hi < -negligible_db) return larger;
  const DoubleDouble ratio = dd::exp(dd::multiply(dd::nepers_per_db(), below));
  return dd::add(larger, dd::multiply(dd::db_per_neper(), dd::log1p(ratio)));
}

// A noise in dB raised by a gain in dB: the two added, an empty noise staying
// empty.
std::optional<DoubleDouble> raised(const std::optional<DoubleDouble>& noise_db, DoubleDouble gain_db) {
  if (!noise_db) return std::nullopt;
  return dd::add(*noise_db, gain_db);
}

// 10*log10((fc - 1) + lc (ft - 1) + lc lt x) for the receiver's term x =
// 10*log10(fr - 1), nested as (fc - 1) + lc ((ft - 1) + lt x), so that each
// loss is added as a gain once and a huge loss cancels exactly where the
// terms are compared.
std::optional<DoubleDouble> behind_losses_db(const std::optional<DoubleDouble>& receiver_db, const Losses& l) {
  const std::optional<DoubleDouble> inner =
      power_sum_db(loss_noise_db(l.line_loss_db, l.line_temperature_k), raised(receiver_db, exactly(l.line_loss_db)));
  return power_sum_db(loss_noise_db(l.antenna_loss_db, l.antenna_temperature_k),
                      raised(inner, exactly(l.antenna_loss_db)));
}

bool lossless(const Losses& l) { return l.antenna_loss_db == 0 && l.line_loss_db == 0; }

// 10*log10(1 + 10^(x/10)), about the larger of 0 and x.
DoubleDouble one_plus_db(DoubleDouble x) {
  const bool x_larger = x.hi > 0;
  const DoubleDouble below = x_larger ? dd::subtract({}, x) : x;
  if (below.hi < -negligible_db) return x_larger ? x : DoubleDouble{};
  const DoubleDouble term =
      dd::multiply(dd::db_per_neper(), dd::log1p(dd::exp(dd::multiply(dd::nepers_per_db(), below))));
  return x_larger ? dd::add(x, term) : term;
}

// T0 f for F in dB: e^(F ln10/10 + ln T0); empty beyond the largest double.
std::optional<double> noise_temperature_k(DoubleDouble f_db) {
  const DoubleDouble x = dd::add(dd::multiply(dd::nepers_per_db(), f_db), dd::log(exactly(reference_temperature_k)));
  if (x.hi >= 709.78) return std::nullopt;
  const DoubleDouble t = dd::exp(x);
  const double rounded = dd::rounded_sum({t.hi, t.lo});
  if (!(rounded <= std::numeric_limits<double>::max())) return std::nullopt;
  return rounded;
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

std::optional<DoubleDouble> system_own_noise_db(double nf_db, const Losses& losses) {
  if (lossless(losses)) return own_noise_if_any(nf_db);
  return behind_losses_db(own_noise_if_any(nf_db), losses);
}

ReceiverNoise receiver_noise(double nf_db, std::optional<double> bandwidth_khz) {
  return {nf_db, own_noise_if_any(nf_db), bandwidth_khz, bandwidth_khz ? bandwidth_db(*bandwidth_khz) : DoubleDouble{},
          false};
}

ReceiverNoise receiver_noise(double nf_db, std::optional<double> bandwidth_khz, const Losses& losses,
                             bool with_temperature) {
  ReceiverNoise noise = receiver_noise(nf_db, bandwidth_khz);
  if (!lossless(losses)) noise.own_noise_db = system_own_noise_db(nf_db, losses);
  noise.with_temperature = with_temperature;
  return noise;
}

DegradationLimit degradation_limit(double max_degradation_db, const Losses& losses) {
  return {own_noise(max_degradation_db), behind_losses_db(std::nullopt, losses),
          dd::add(exactly(losses.antenna_loss_db), exactly(losses.line_loss_db))};
}

// fa (10^(D/10) - 1) is the most the system may add; what the losses leave of
// it, divided by lc lt, is fr - 1.
std::optional<double> max_receiver_nf_db(double fa_db, const DegradationLimit& limit) {
  const DoubleDouble allowed = dd::add(exactly(fa_db), limit.allowed_excess_db);
  DoubleDouble left = allowed;
  if (limit.losses_db) {
    const DoubleDouble over = dd::subtract(allowed, *limit.losses_db);
    if (over.hi < 0) return std::nullopt;
    if (over.hi == 0) return 0.0;  // the losses take all of it: a receiver of 0 dB
    // 10*log10(1 - 10^(-over/10)), by e^x - 1, which keeps its precision
    // where over is small.
    if (over.hi <= negligible_db) {
      const DoubleDouble kept = dd::subtract({}, dd::expm1(dd::multiply(dd::nepers_per_db(), dd::subtract({}, over))));
      left = dd::add(allowed, dd::multiply(dd::db_per_neper(), dd::log(kept)));
    }
  }
  const DoubleDouble nf = one_plus_db(dd::subtract(left, limit.total_loss_db));
  return dd::rounded_sum({nf.hi, nf.lo});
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
  // F's four terms, and the floor's beside them, are summed once for every
  // figure that holds them.
  const dd::PartialSum operating = dd::partial_sum({f.larger.hi, f.larger.lo, f.term.hi, f.term.lo});
  const dd::PartialSum floor = dd::with_terms(operating, {b.hi, b.lo, floor_offset});
  const auto floor_plus = [&](double a, double b2 = 0) { return dd::rounded(dd::with_terms(floor, {a, b2})); };
  ReceiverFigures r;
  r.operating_noise_factor_db = dd::rounded(operating);
  r.margin_db = margin_over(fa_db, own);
  r.receiver_degradation_db =
      f.larger.hi == fa_db && f.larger.lo == 0
          ? dd::rounded_sum({f.term.hi, f.term.lo})
          : dd::rounded_sum({f.larger.hi, f.larger.lo, -fa_db, f.term.hi, f.term.lo});
  r.noise_floor_dbw = floor_plus(0);
  r.noise_floor_dbm = floor_plus(30);
  r.signal_dbw = floor_plus(snr_db);
  r.signal_dbm = floor_plus(snr_db, 30);
  if (receiver.with_temperature) r.system_noise_temperature_k = noise_temperature_k(dd::add(f.larger, f.term));
  return r;
}

int line_above_level(NoiseLine line, DoubleDouble level_db, double f_mhz) {
  const DoubleDouble log10_f = dd::divide(dd::multiply(dd::db_per_neper(), dd::log(exactly(f_mhz))), exactly(10));
  const DoubleDouble drop = dd::multiply(exactly(line.slope_db_per_decade), log10_f);
  const DoubleDouble height = dd::subtract(dd::subtract(exactly(line.intercept_db), drop), level_db);
  return height.hi > 0 ? 1 : height.hi < 0 ? -1 : 0;
}

std::optional<double> line_meets_level_mhz(NoiseLine line, DoubleDouble level_db) {
  if (line.slope_db_per_decade == 0) return std::nullopt;
  const DoubleDouble log10_f =
      dd::divide(dd::subtract(exactly(line.intercept_db), level_db), exactly(line.slope_db_per_decade));
  const DoubleDouble x = dd::multiply(log10_f, dd::multiply(dd::nepers_per_db(), exactly(10)));  // ln f
  if (x.hi >= 709.78 || x.hi < -708) return std::nullopt;
  const DoubleDouble f = dd::exp(x);
  return dd::rounded_sum({f.hi, f.lo});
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
