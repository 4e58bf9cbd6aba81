// The calculator's places: every statement of the dialogue and the report
// that can raise an error, by the number its error report shows, and what
// stopped the run in plain words for the line on standard error that
// accompanies the screen's report. The statements raise by these names; the
// numbers appear nowhere else in the calculator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/run_error.h"

namespace kelvo {

// In the order the statements run.
enum class Place : std::uint32_t {
  frequency_entry = 1074,
  bandwidth_entry = 1096,
  bandwidth_hz = 2035,
  table_counter_start = 2068,
  row_density = 2186,
  row_density_sign = 2205,
  row_bandwidth_db = 2235,
  row_noise_dbw = 2253,
  row_name_printed = 2308,
  row_density_printed = 2335,
  row_noise_printed = 2380,
  row_noise_factor_printed = 2433,
  row_line_ended = 2499,
  table_counter_test = 2530,
  noise_entry = 2591,
  report_bandwidth_db = 2626,
  report_noise_factor = 2644,
  noise_power_dbw = 2729,
  noise_power_dbm = 2913,
  noise_power_w_power = 3018,
  noise_power_w = 3026,
  input_resistance = 3039,
  noise_volts_root = 3053,
  noise_volts = 3061,
  noise_microvolts = 3079,
  antenna_gain = 3244,
  wavelength = 3267,
  wavelength_squared = 3284,
  pi_squared = 3316,
  field_root = 3326,
  field_v_per_m = 3334,
  field_uv_per_m = 3352,
  field_dbu = 3445,
  field_squared = 3525,
  power_density_w_m2 = 3546,
  power_density_mw_m2 = 3564,
  power_density_dbm_m2 = 3629,
};

// The number an error report shows for the place.
constexpr std::uint32_t place_number(Place place) { return static_cast<std::uint32_t>(place); }

// The words for a place. Every place has them: a place without a row does
// not compile (error_places.cpp makes an unhandled place an error).
std::string_view place_words(Place place);

// The entry whose typed value alone can make a place fail, if there is one;
// the entries in the order the dialogue asks for them.
enum class Entry { none, frequency, bandwidth, noise };
Entry place_entry(Place place);

// The words for a place number, or an empty view for a number that is no place.
std::string_view place_description(std::uint32_t place);

// "error 5 at 2186: the frequency must be above 0 MHz"; a number that is no
// place, or none, leaves the words out.
std::string describe_run_error(const RunError& error);

}  // namespace kelvo
