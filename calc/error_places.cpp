// The places follow the statements of the dialogue and the report in their
// order. Where an entry can make a statement fail, the words say which entry
// and what it needs; the other statements fail for no entry and say what
// they compute.
#include "calc/error_places.h"

namespace kelvo {

// A place without words is a build error, whatever the warning options.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"

std::string_view place_words(Place place) {
  // The switch has no default label on purpose: adding one would silence -Wswitch, and a new Place
  // without words would then compile and lose its explanation in the error line.
  switch (place) {
    case Place::frequency_entry: return "the frequency is too large";
    case Place::bandwidth_entry: return "the bandwidth is too large";
    // Separate from the entry's own check because the value is multiplied by 1000 after it is
    // stored: 1e36 kHz fits a Single, but 1e39 Hz is beyond its largest value, about 3.4e38.
    case Place::bandwidth_hz: return "the bandwidth is too large";
    case Place::table_counter_start: return "the environment table could not start";
    // A zero or negative frequency passes the entry's store and is met only here, where the first
    // table pass takes its logarithm. The smallest positive Single is about 1.4e-45, so a typed
    // value below half of that rounds to 0.
    case Place::row_density: return "the frequency must be above 0 MHz (a value below about 7e-46 is stored as 0)";
    case Place::row_density_sign: return "the noise density of an environment is out of range";
    // The logarithm here is of the bandwidth in Hz, but the words speak of kHz because that is
    // what the user typed; a 0 stays 0 through the multiplication by 1000.
    case Place::row_bandwidth_db: return "the bandwidth must be above 0 kHz (a value below about 7e-46 is stored as 0)";
    case Place::row_noise_dbw: return "the noise in the bandwidth is out of range";
    case Place::row_name_printed: return "an environment's name could not be printed";
    case Place::row_density_printed: return "the noise density could not be printed";
    case Place::row_noise_printed: return "the noise in the bandwidth could not be printed";
    case Place::row_noise_factor_printed: return "the noise factor could not be printed";
    case Place::row_line_ended: return "an environment's line could not be ended";
    case Place::table_counter_test: return "the environment table could not go on";
    case Place::noise_entry: return "the noise density is too large";
    case Place::report_bandwidth_db: return "the bandwidth in dB is out of range";
    case Place::report_noise_factor: return "the noise density is too large for its noise factor";
    case Place::noise_power_dbw: return "the noise power is too large";
    case Place::noise_power_dbm: return "the noise power in dBm is too large";
    case Place::noise_power_w_power: return "the noise power cannot be turned into watts";
    case Place::noise_power_w: return "the noise power is too large or too small to turn into watts";
    case Place::input_resistance: return "the input resistance could not be set";
    case Place::noise_volts_root: return "the noise voltage has no square root";
    case Place::noise_volts: return "the noise voltage is out of range";
    case Place::noise_microvolts: return "the noise voltage in microvolts is out of range";
    case Place::antenna_gain: return "the antenna gain could not be set";
    case Place::wavelength: return "the frequency is too small for its wavelength";
    case Place::wavelength_squared: return "the wavelength cannot be squared";
    case Place::pi_squared: return "pi cannot be squared";
    case Place::field_root: return "the field strength has no square root";
    case Place::field_v_per_m: return "the field strength is out of range";
    case Place::field_uv_per_m: return "the field strength in microvolts per metre is out of range";
    case Place::field_dbu: return "the noise density is too low: the field strength is 0";
    case Place::field_squared: return "the field strength cannot be squared";
    case Place::power_density_w_m2: return "the power density is out of range";
    case Place::power_density_mw_m2: return "the power density in mW/m^2 is out of range";
    case Place::power_density_dbm_m2: return "the noise density is too low: the power density is 0";
  }
  // Callers recognise an unlisted number by this empty view and leave the explanation out.
  return {};  // a number that is no place
}

#pragma GCC diagnostic pop

// Names the entry to blame for a failure, which may surface well after that entry was stored. A
// frequency of 0 fails at row_density, gives Entry::frequency, and run_calculator then reports
// typed_entries[0]. That lookup subtracts one from the result, so the order of Entry must match
// the order in which run_dialogue fills the array.
Entry place_entry(Place place) {
  switch (place) {
    case Place::frequency_entry:
    case Place::row_density:
    case Place::wavelength: return Entry::frequency;
    case Place::bandwidth_entry:
    case Place::bandwidth_hz:
    case Place::row_bandwidth_db: return Entry::bandwidth;
    case Place::noise_entry:
    case Place::noise_power_w:
    case Place::field_dbu:
    case Place::power_density_dbm_m2: return Entry::noise;
    // Unlike in place_words, a new Place left out here still compiles and is blamed on no entry.
    default: return Entry::none;  // no place, or one that two entries make fail together
  }
}

std::string_view place_description(std::uint32_t place) {
  return place_words(static_cast<Place>(place));
}

// Builds the text in up to three parts: number 5 at a place P with words gives "error 5 at P:
// words", and an unlisted nonzero P gives "error 5 at P" alone. No line end is added.
std::string describe_run_error(const RunError& error) {
  std::string line = "error " + std::to_string(static_cast<unsigned>(error.number));
  // Place 0 stands for an error without a place, so the number is left out.
  if (error.place != 0) line += " at " + std::to_string(error.place);
  const std::string_view words = place_description(error.place);
  if (!words.empty()) {
    line += ": ";
    line += words;
  }
  return line;
}

}  // namespace kelvo
