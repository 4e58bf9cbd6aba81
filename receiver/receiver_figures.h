// The receiving system's figures for one environment's median noise factor:
// the operating noise factor with the receiver's own noise figure, the margin
// by which the site's noise exceeds the receiver's own noise, how much the
// receiver raises the floor above the site's noise, the system's noise floor
// in a bandwidth and the signal that a wanted S/N needs at that floor; and the
// decile spreads of man-made and galactic noise with the same figures at the
// deciles. The antenna circuit and the line are taken as lossless at
// T0 = 290 K, so that kT0 is -204 dBW/Hz.
//
// Everything here is plain double arithmetic on plain values: these figures
// are not on the dialogue's screen, so no 80-bit model is involved. Where the
// noise factors come from (the table, a sweep) is the caller's business.
#pragma once

#include <optional>

namespace kelvo {

// kT0 at 290 K in dBW per Hz, the zero of "dB above kT0".
inline constexpr double kt0_dbw_per_hz = -204.0;

inline constexpr double default_snr_db = 10.0;

// F = 10*log10(fa + fr - 1) with fa and fr the noise factors as ratios;
// fa_db is the external noise factor Fa, nf_db the receiver's noise figure.
// Precondition: nf_db >= 0 (fr >= 1), so the sum is positive for any fa.
// Symmetric in its arguments; NF 0 dB gives Fa, equal figures give
// Fa + 10*log10(2 - 1/fa). Computed without forming the ratios, so it stays
// finite and accurate where 10^(F/10) would overflow or lose the small term.
double operating_noise_factor_db(double fa_db, double nf_db);

// The receiver's own noise above kT0, 10*log10(fr - 1) in dB: where fa equals
// it, the site and the receiver add the same noise. 4.7 dB for NF 6 dB, 0 dB
// for NF 3.01 dB; empty at NF 0 dB, where the receiver adds nothing.
// Precondition: nf_db >= 0.
std::optional<double> receiver_own_noise_db(double nf_db);

// Fa - 10*log10(fr - 1): the site's noise over the receiver's own noise,
// positive when the site's dominates (the system is externally
// noise-limited). Empty at NF 0 dB, where the receiver's own noise is none.
std::optional<double> external_noise_margin_db(double fa_db, double nf_db);

// The noise floor F + 10*log10(b) - 204 in dBW, b in Hz; the bandwidth is
// taken in kHz as the calculator enters it. Precondition: bandwidth_khz > 0.
double noise_floor_dbw(double noise_factor_db, double bandwidth_khz);

inline double dbw_to_dbm(double dbw) { return dbw + 30.0; }

// All of one environment's receiver figures for one frequency.
struct ReceiverFigures {
  double operating_noise_factor_db = 0;  // F
  std::optional<double> margin_db;       // Fa - 10*log10(fr - 1), empty at NF 0
  double receiver_degradation_db = 0;    // F - Fa, 0 or more
  double noise_floor_dbw = 0;
  double noise_floor_dbm = 0;
  double signal_dbw = 0;  // the signal for snr_db at the noise floor
  double signal_dbm = 0;
};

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

DecileFigures decile_figures(int environment_row, double fa_db,
                             std::optional<double> nf_db = std::nullopt);

}  // namespace kelvo
