// The received-noise report: one noise density turned into the noise factor,
// the noise power in dBW and dBm, the noise voltage across the 50-ohm input,
// the field strength for an antenna of gain 1 and the power density. Its
// logarithms use the Single 0.4343, not the table's binary64 constant, and it
// forms 1000 * bandwidth anew, so its bandwidth in dB differs from the table's
// in the last digits. Printed values are rounded by floor, never stored.
//
// Each phase stores its values, every store with its check, and prints each
// line as soon as its values are there, so that an error ends the screen after
// the lines before it; the machine formats run the phases without the lines.
#include <cstdint>

#include "calc/calculator.h"
#include "calc/run_arithmetic.h"
#include "console/free_format.h"

namespace kelvo {
namespace {

constexpr Single log10_e = 0.4343f;
constexpr Single pi = 3.14159f;
constexpr Single half = 0.5f;

// floor(scale * x + 0.5) / scale, with scale a 16-bit integer.
Extended round_to(const RunArithmetic& math, Single value, std::int16_t scale) {
  return math.divide(math.floor_whole(math.add(math.multiply(int16(scale), value), half)),
                     int16(scale));
}

// A line of text, a free-format number with 15 digits and a closing text.
void print_figure_line(CalculatorRun& run, std::string_view label, Extended value,
                       std::string_view unit) {
  print_text(run.stream, label);
  print_double(run.stream, run.arith, value);
  print_text(run.stream, unit);
  end_line(run.stream);
}

// "NOISE = <value><unit> (<bandwidth>KHZ) (RCVR 50 OHM INPUT TERMINALS)"
void print_noise_line(CalculatorRun& run, Extended value, std::string_view unit) {
  print_text(run.stream, "NOISE = ");
  print_double(run.stream, run.arith, value);
  print_text(run.stream, unit);
  print_single(run.stream, run.arith, extended_from_single(run.values.bandwidth_khz));
  print_text(run.stream, "KHZ) (RCVR 50 OHM INPUT TERMINALS)");
  end_line(run.stream);
}

void print_bandwidth_line(CalculatorRun& run) {
  const RunArithmetic math{run.arith};
  PrintStream& out = run.stream;
  print_text(out, "BANDWIDTH DB = ");
  print_double(out, run.arith, round_to(math, run.values.report_bandwidth_db, 10));
  print_text(out, "DB FOR");
  print_single(out, run.arith, extended_from_single(run.values.bandwidth_khz));
  print_text(out, "KHZ COMPARED TO 1 HZ");
  end_line(out);
}

// The noise factor, the bandwidth in dB and the noise power in dBW and dBm.
void noise_power_phase(CalculatorRun& run, Lines lines) {
  const RunArithmetic math{run.arith};
  CalculatorValues& v = run.values;
  const bool print = lines == Lines::print;

  const Extended ten_log10_e = math.multiply(log10_e, int16(10));
  v.report_bandwidth_db = math.store_single(
      math.multiply(ten_log10_e, math.natural_log(math.multiply(int16(1000), v.bandwidth_khz))));
  math.after_statement_check(Place::report_bandwidth_db);
  v.noise_factor_db = math.store_single(math.add(v.noise_dbw_hz, int16(204)));
  math.after_statement_check(Place::report_noise_factor);
  if (print) {
    end_line(run.stream);
    print_figure_line(run, "FA = ", round_to(math, v.noise_factor_db, 10), "DB>TKO");
  }

  v.noise_power_dbw = math.store_single(math.add(v.report_bandwidth_db, v.noise_dbw_hz));
  math.after_statement_check(Place::noise_power_dbw);
  if (print) {
    print_bandwidth_line(run);
    print_noise_line(run, round_to(math, v.noise_power_dbw, 10), "DBW (");
  }

  v.noise_power_dbm = math.store_single(math.add(int16(30), v.noise_power_dbw));
  math.after_statement_check(Place::noise_power_dbm);
  if (print) print_noise_line(run, round_to(math, v.noise_power_dbm, 10), "DBM (");
}

// 3.17 times the noise voltage, the signal for 10 dB S/N, never stored.
Extended signal_microvolts(const RunArithmetic& math, Single noise_microvolts) {
  return math.multiply(3.17f, noise_microvolts);
}

// The noise power in watts and its voltage across the 50-ohm input.
void voltage_phase(CalculatorRun& run, Lines lines) {
  const RunArithmetic math{run.arith};
  CalculatorValues& v = run.values;

  v.noise_power_w =
      math.store_single(math.power(int16(10), math.divide(v.noise_power_dbw, int16(10)), Place::noise_power_w_power));
  math.after_statement_check(Place::noise_power_w);
  v.input_resistance_ohm = math.store_single(int16(50));
  math.after_statement_check(Place::input_resistance);
  v.noise_volts = math.store_single(
      math.square_root(math.multiply(v.input_resistance_ohm, v.noise_power_w), Place::noise_volts_root));
  math.after_statement_check(Place::noise_volts);
  v.noise_microvolts = math.store_single(math.multiply(int32(1000000), v.noise_volts));
  math.after_statement_check(Place::noise_microvolts);
  if (lines == Lines::skip) return;

  print_noise_line(run, round_to(math, v.noise_microvolts, 100), "UV (");
  const Extended signal = math.multiply(signal_microvolts(math, v.noise_microvolts), int16(100));
  print_figure_line(run, "NOISE x 3.17 = ",
                    math.divide(math.floor_whole(math.add(signal, half)), int16(100)),
                    "UV (SIGNAL NEEDED FOR 10 DB S/N IS NOISE UV * 3.17)");
}

// The field strength that brings the same noise power to an antenna of gain 1.
void field_strength_phase(CalculatorRun& run, Lines lines) {
  const RunArithmetic math{run.arith};
  CalculatorValues& v = run.values;
  const bool print = lines == Lines::print;

  v.antenna_gain = math.store_single(1);
  math.after_statement_check(Place::antenna_gain);
  v.wavelength_m =
      math.store_single(math.divide(int32(299792456), math.multiply(1000000.0f, v.frequency_mhz)));
  math.after_statement_check(Place::wavelength);
  {
    const Extended aperture =
        math.multiply(math.power(v.wavelength_m, int16(2), Place::wavelength_squared), v.antenna_gain);
    const Extended received = math.multiply(int16(480), v.noise_power_w);
    const Extended scaled = math.multiply(received, math.power(pi, int16(2), Place::pi_squared));
    v.field_v_per_m = math.store_single(math.square_root(math.divide(scaled, aperture), Place::field_root));
  }
  math.after_statement_check(Place::field_v_per_m);
  v.field_uv_per_m = math.store_single(math.multiply(int32(1000000), v.field_v_per_m));
  math.after_statement_check(Place::field_uv_per_m);
  if (print) print_figure_line(run, "FIELD STRENGTH = ", round_to(math, v.field_uv_per_m, 100), "UV/M");

  v.field_dbu = math.store_single(
      math.multiply(math.multiply(log10_e, int16(20)), math.natural_log(v.field_uv_per_m)));
  math.after_statement_check(Place::field_dbu);
  if (print) print_figure_line(run, "FIELD STRENGTH = ", round_to(math, v.field_dbu, 100), "DBU");
}

void power_density_phase(CalculatorRun& run, Lines lines) {
  const RunArithmetic math{run.arith};
  CalculatorValues& v = run.values;
  const bool print = lines == Lines::print;

  v.power_density_w_m2 = math.store_single(math.divide(
      math.power(v.field_v_per_m, int16(2), Place::field_squared), math.multiply(pi, int16(120))));
  math.after_statement_check(Place::power_density_w_m2);
  v.power_density_mw_m2 = math.store_single(math.multiply(int16(1000), v.power_density_w_m2));
  math.after_statement_check(Place::power_density_mw_m2);
  if (print) {
    print_text(run.stream, "POWER DENSITY = ");
    print_single(run.stream, run.arith, extended_from_single(v.power_density_mw_m2));
    print_text(run.stream, "MW/M^2)");
    end_line(run.stream);
  }

  v.power_density_dbm_m2 = math.store_single(
      math.multiply(math.multiply(log10_e, int16(10)), math.natural_log(v.power_density_mw_m2)));
  math.after_statement_check(Place::power_density_dbm_m2);
  if (print) {
    print_figure_line(run, "POWER DENSITY = ", round_to(math, v.power_density_dbm_m2, 10),
                      "DBM/M^2)");
  }
}

}  // namespace

void run_received_noise_report(CalculatorRun& run, Lines lines) {
  noise_power_phase(run, lines);
  voltage_phase(run, lines);
  field_strength_phase(run, lines);
  power_density_phase(run, lines);
}

ReportConstants report_constants(CalculatorRun& run) {
  const RunArithmetic math{run.arith};
  noise_power_phase(run, Lines::skip);
  voltage_phase(run, Lines::skip);
  ReportConstants k{.values = run.values,
                    .antenna_gain = math.store_single(1),
                    .received_scaled = {},
                    .twenty_log10_e = math.multiply(log10_e, int16(20)),
                    .free_space_impedance = math.multiply(pi, int16(120)),
                    .ten_log10_e = math.multiply(log10_e, int16(10))};
  const Extended received = math.multiply(int16(480), k.values.noise_power_w);
  k.received_scaled = math.multiply(received, math.power(pi, int16(2), Place::pi_squared));
  return k;
}

// field_strength_phase's and power_density_phase's steps in their order, less
// those of the constants.
void run_received_noise_report_from(CalculatorRun& run, const ReportConstants& k) {
  const RunArithmetic math{run.arith};
  CalculatorValues& v = run.values;
  const Single frequency = v.frequency_mhz;
  v = k.values;
  v.frequency_mhz = frequency;
  v.antenna_gain = k.antenna_gain;
  v.wavelength_m =
      math.store_single(math.divide(int32(299792456), math.multiply(1000000.0f, v.frequency_mhz)));
  const Extended aperture =
      math.multiply(math.power(v.wavelength_m, int16(2), Place::wavelength_squared), v.antenna_gain);
  v.field_v_per_m = math.store_single(math.square_root(math.divide(k.received_scaled, aperture), Place::field_root));
  v.field_uv_per_m = math.store_single(math.multiply(int32(1000000), v.field_v_per_m));
  v.field_dbu = math.store_single(math.multiply(k.twenty_log10_e, math.natural_log(v.field_uv_per_m)));
  v.power_density_w_m2 = math.store_single(
      math.divide(math.power(v.field_v_per_m, int16(2), Place::field_squared), k.free_space_impedance));
  v.power_density_mw_m2 = math.store_single(math.multiply(int16(1000), v.power_density_w_m2));
  v.power_density_dbm_m2 = math.store_single(math.multiply(k.ten_log10_e, math.natural_log(v.power_density_mw_m2)));
}

Extended received_signal_microvolts(CalculatorRun& run) {
  return signal_microvolts(RunArithmetic{run.arith}, run.values.noise_microvolts);
}

void print_received_noise_report(CalculatorRun& run) {
  constexpr EntryOptions entry_options{.show_question = true, .end_line_after = true};
  const Extended noise = read_number_entry(run.stream, run.entry, "ENTER NOISE (-DBW/HZ)", entry_options);
  run.typed_entries[2] = run.entry.text;
  run.values.noise_dbw_hz = store_entry(run, noise, Place::noise_entry);
  run.entered_noise_dbw_hz = run.values.noise_dbw_hz;
  run_received_noise_report(run, Lines::print);
  // The normal end returns: the cursor stays at the print position.
  show_cursor(run.stream);
}

}  // namespace kelvo
