// The receiving system's figures for one environment's median noise factor:
// the operating noise factor with the receiver's own noise, the margin of the
// site's noise over the receiver's, how much the receiver raises the noise
// floor, the system's noise floor in a bandwidth and the signal that a wanted
// S/N needs at that floor; and the decile spreads of man-made and galactic
// noise with the margins at the deciles. kT0 is -204 dBW/Hz (T0 = 290 K).
// Between the antenna and the receiver lie the antenna circuit's loss lc at
// its temperature tc and the line's loss lt at tt, so that the system's
// operating noise factor, referred to the antenna's terminals, is
//   f = fa + (fc - 1) + lc (ft - 1) + lc lt (fr - 1),
// fc = 1 + (lc - 1) tc/T0, ft = 1 + (lt - 1) tt/T0, fa and fr the site's and
// the receiver's noise factors, all as ratios. Without losses f = fa + fr - 1.
// The system's own noise is f - fa, which does not depend on the site.
//
// These figures are not on the dialogue's screen, so no 80-bit model is
// involved: each is worked out in double-double arithmetic of our own
// (double_double.h) and rounded once to a double, which makes it the same
// double on every target, and the correctly rounded value of the formula on
// the double inputs but in cases rarer than one in 2^40. Where the noise
// factors come from (the table, a sweep) is the caller's business.
//
// The inputs are finite: Fa and the S/N in [-receiver_input_limit_db,
// receiver_input_limit_db], the noise figure in [0, receiver_input_limit_db],
// the bandwidth a positive finite double. Then every figure is finite.
#pragma once

#include <optional>

#include "receiver/double_double.h"

namespace kelvo {

// kT0 at 290 K in dBW per Hz, the zero of "dB above kT0".
inline constexpr double kt0_dbw_per_hz = -204.0;

inline constexpr double default_snr_db = 10.0;

// The largest magnitude of an input in dB for which every figure is finite
// (a signal is at most NF + S/N + 445 dB).
inline constexpr double receiver_input_limit_db = 1e307;

// 10*log10(fr - 1): the receiver's own noise above kT0, where the site's
// noise would equal it. Empty at NF 0 dB, where the receiver adds nothing;
// 4.74 dB at NF 6 dB, -0.02 dB at NF 3 dB, NF itself from about 170 dB.
std::optional<double> receiver_own_noise_db(double nf_db);

// F = 10*log10(fa + fr - 1) for Fa = fa_db and NF = nf_db: exactly Fa at
// NF 0 dB, Fa + 3.01 dB where fa = fr - 1.
double operating_noise_factor_db(double fa_db, double nf_db);

// Fa - 10*log10(fr - 1): positive when the site's noise exceeds the
// receiver's own noise (the system is externally noise-limited), 0 where
// they are equal. Empty at NF 0 dB.
std::optional<double> external_noise_margin_db(double fa_db, double nf_db);

// T0 in kelvin.
inline constexpr double reference_temperature_k = 290.0;

// The losses in front of the receiver, each at its physical temperature. A
// loss of 0 dB adds no noise whatever its temperature.
struct Losses {
  double antenna_loss_db = 0;                                // lc
  double antenna_temperature_k = reference_temperature_k;  // tc
  double line_loss_db = 0;                                   // lt
  double line_temperature_k = reference_temperature_k;     // tt
};

// 10*log10(f - fa), the system's own noise above kT0 at the antenna's
// terminals: 10*log10(fr - 1) without losses. Empty where it is none (NF 0
// and no loss at a temperature above 0 K).
std::optional<dd::DoubleDouble> system_own_noise_db(double nf_db, const Losses& losses);

// The receiver's side of the figures, worked out once for every environment
// and frequency: its noise figure and the system's own noise (empty where it
// is none), where given its bandwidth in kHz with 10*log10 of it, and
// whether the figures carry the system noise temperature.
struct ReceiverNoise {
  double nf_db = 0;
  std::optional<dd::DoubleDouble> own_noise_db;
  std::optional<double> bandwidth_khz;
  dd::DoubleDouble bandwidth_db;
  bool with_temperature = false;
};

ReceiverNoise receiver_noise(double nf_db, std::optional<double> bandwidth_khz = std::nullopt);
ReceiverNoise receiver_noise(double nf_db, std::optional<double> bandwidth_khz, const Losses& losses,
                             bool with_temperature);

// All of one environment's receiver figures for one frequency.
struct ReceiverFigures {
  double operating_noise_factor_db = 0;  // F
  std::optional<double> margin_db;       // Fa - 10*log10(fr - 1); empty at NF 0
  double receiver_degradation_db = 0;    // F - Fa >= 0: 0 at NF 0, 3.01 where fa = fr - 1
  double noise_floor_dbw = 0;            // F + 10*log10(b) - 204, b in Hz
  double noise_floor_dbm = 0;
  double signal_dbw = 0;  // the signal for snr_db at the noise floor
  double signal_dbm = 0;
  // f * T0 in K, with ReceiverNoise::with_temperature; empty without it and
  // where it exceeds the largest double (F above about 3057 dB).
  std::optional<double> system_noise_temperature_k;
};

// The bandwidth in kHz as the calculator enters it; the receiver's own when
// it is the same.
ReceiverFigures receiver_figures(double fa_db, const ReceiverNoise& receiver, double bandwidth_khz,
                                 double snr_db = default_snr_db);
ReceiverFigures receiver_figures(double fa_db, double nf_db, double bandwidth_khz,
                                 double snr_db = default_snr_db);

// The largest receiver noise figure for which F - Fa stays at most the
// allowed degradation (above 0 dB) with these losses:
//   fr = 1 + (fa (10^(D/10) - 1) - (fc - 1) - lc (ft - 1)) / (lc lt).
// Empty where no receiver can, the losses alone raising the floor by more.
// The part of the losses is worked out once for every environment and
// frequency.
struct DegradationLimit {
  dd::DoubleDouble allowed_excess_db;          // 10*log10(10^(D/10) - 1)
  std::optional<dd::DoubleDouble> losses_db;   // 10*log10(f - fa) at fr = 1; empty without
  dd::DoubleDouble total_loss_db;              // Lc + Lt
};

DegradationLimit degradation_limit(double max_degradation_db, const Losses& losses);
std::optional<double> max_receiver_nf_db(double fa_db, const DegradationLimit& limit);

// A straight line of the noise model, c - d*log10(f MHz) in dB, against a
// level in dB (the system's own noise).
struct NoiseLine {
  double intercept_db = 0;         // c
  double slope_db_per_decade = 0;  // d
};

// The sign of the line's height above the level at f_mhz > 0: -1, 0 or 1,
// worked out in double-double, not from rounded figures.
int line_above_level(NoiseLine line, dd::DoubleDouble level_db, double f_mhz);

// The frequency where the line meets the level, 10^((c - level)/d), rounded
// once; empty for a flat line and beyond the doubles.
std::optional<double> line_meets_level_mhz(NoiseLine line, dd::DoubleDouble level_db);

// The decile deviations of an environment's noise factor about its median
// (variation with time): the value exceeded 10 % of the time is Fa + upper_db,
// the one exceeded 90 % of the time Fa - lower_db. They are given for
// 0.3-250 MHz; the program applies the same values at every frequency.
struct DecileSpread {
  double upper_db = 0;  // Du
  double lower_db = 0;  // Dl
};

// Environment rows 1..5 in the table's order: business, residential, rural,
// quiet rural, galactic. Quiet rural has no spread (empty); any other row
// number throws std::out_of_range.
std::optional<DecileSpread> decile_spread(int environment_row);

// One environment's figures at its deciles. The noise factors are empty where
// the environment has no spread; the margins are empty also when no receiver
// noise figure is given or it is 0 dB.
struct DecileFigures {
  std::optional<double> upper_noise_factor_db;  // exceeded 10 % of the time
  std::optional<double> lower_noise_factor_db;  // exceeded 90 % of the time
  std::optional<double> upper_margin_db;        // upper decile - 10*log10(fr - 1)
  std::optional<double> lower_margin_db;        // lower decile - 10*log10(fr - 1)
};

DecileFigures decile_figures(int environment_row, double fa_db, const ReceiverNoise* receiver);
DecileFigures decile_figures(int environment_row, double fa_db,
                             std::optional<double> nf_db = std::nullopt);

}  // namespace kelvo
