// The receiving system's figures for one environment's median noise factor:
// the operating noise factor with the receiver's own noise, the margin of the
// site's noise over the receiver's, how much the receiver raises the noise
// floor, the system's noise floor in a bandwidth and the signal that a wanted
// S/N needs at that floor; and the decile spreads of man-made and galactic
// noise with the margins at the deciles. The antenna circuit and the line are
// taken as lossless at T0 = 290 K, so that kT0 is -204 dBW/Hz and the
// operating noise factor is f = fa + (fr - 1), fa and fr the site's and the
// receiver's noise factors as ratios.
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

// The receiver's side of the figures, worked out once for every environment
// and frequency: its noise figure and its own noise (empty at NF 0), and
// where given its bandwidth in kHz with 10*log10 of it.
struct ReceiverNoise {
  double nf_db = 0;
  std::optional<dd::DoubleDouble> own_noise_db;
  std::optional<double> bandwidth_khz;
  dd::DoubleDouble bandwidth_db;
};

ReceiverNoise receiver_noise(double nf_db, std::optional<double> bandwidth_khz = std::nullopt);

// All of one environment's receiver figures for one frequency.
struct ReceiverFigures {
  double operating_noise_factor_db = 0;  // F
  std::optional<double> margin_db;       // Fa - 10*log10(fr - 1); empty at NF 0
  double receiver_degradation_db = 0;    // F - Fa >= 0: 0 at NF 0, 3.01 where fa = fr - 1
  double noise_floor_dbw = 0;            // F + 10*log10(b) - 204, b in Hz
  double noise_floor_dbm = 0;
  double signal_dbw = 0;  // the signal for snr_db at the noise floor
  double signal_dbm = 0;
};

// The bandwidth in kHz as the calculator enters it; the receiver's own when
// it is the same.
ReceiverFigures receiver_figures(double fa_db, const ReceiverNoise& receiver, double bandwidth_khz,
                                 double snr_db = default_snr_db);
ReceiverFigures receiver_figures(double fa_db, double nf_db, double bandwidth_khz,
                                 double snr_db = default_snr_db);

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
