// The received-noise report: one noise density turned into the noise factor,
// the noise power in dBW and dBm, the noise voltage across the 50-ohm input,
// the field strength for an antenna of gain 1 and the power density. Its
// logarithms use the Single 0.4343, not the table's binary64 constant, and it
// forms 1000 * bandwidth anew, so its bandwidth in dB differs from the table's
// in the last digits. Printed values are rounded by floor, never stored.
#include <cstdint>

#include "calc/calculator.h"
#include "calc/evaluation.h"
#include "console/free_format.h"

namespace kelvo {
namespace {

constexpr Single log10_e = 0.4343f;
constexpr Single pi = 3.14159f;
constexpr Single half = 0.5f;

// floor(scale * x + 0.5) / scale, with scale a 16-bit integer.
Extended round_to(const Evaluation& x, Single value, std::int16_t scale) {
  return x.divide(x.floor(x.add(x.multiply(int16(scale), value), half)), int16(scale));
}

// "NOISE = <value><unit> (<bandwidth>KHZ) (RCVR 50 OHM INPUT TERMINALS)"
void print_noise_line(CalculatorRun& run, Extended value, std::string_view unit) {
  print_text(run.stream, "NOISE = ");
  print_double(run.stream, run.arith, value);
  print_text(run.stream, unit);
  print_single(run.stream, run.arith, run.values.bandwidth_khz);
  print_text(run.stream, "KHZ) (RCVR 50 OHM INPUT TERMINALS)");
  end_line(run.stream);
}

}  // namespace

void print_received_noise_report(CalculatorRun& run) {
  const Evaluation x{run.arith};
  CalculatorValues& v = run.values;
  PrintStream& out = run.stream;
  ArithmeticEnvironment& env = run.arith;

  v.noise_dbw_hz = x.store(read_number_entry(out, run.entry, "ENTER NOISE (-DBW/HZ)", true, true));
  x.check(2591);
  const Extended ten_log10_e = x.multiply(log10_e, int16(10));
  v.report_bandwidth_db =
      x.store(x.multiply(ten_log10_e, x.ln(x.multiply(int16(1000), v.bandwidth_khz))));
  x.check(2626);
  v.noise_factor_db = x.store(x.add(v.noise_dbw_hz, int16(204)));
  x.check(2644);
  end_line(out);

  print_text(out, "FA = ");
  print_double(out, env, round_to(x, v.noise_factor_db, 10));
  print_text(out, "DB>TKO");
  end_line(out);

  v.noise_power_dbw = x.store(x.add(v.report_bandwidth_db, v.noise_dbw_hz));
  x.check(2729);
  print_text(out, "BANDWIDTH DB = ");
  print_double(out, env, round_to(x, v.report_bandwidth_db, 10));
  print_text(out, "DB FOR");
  print_single(out, env, v.bandwidth_khz);
  print_text(out, "KHZ COMPARED TO 1 HZ");
  end_line(out);

  print_noise_line(run, round_to(x, v.noise_power_dbw, 10), "DBW (");

  v.noise_power_dbm = x.store(x.add(int16(30), v.noise_power_dbw));
  x.check(2913);
  print_noise_line(run, round_to(x, v.noise_power_dbm, 10), "DBM (");

  v.noise_power_w = x.store(x.power(int16(10), x.divide(v.noise_power_dbw, int16(10)), 3018));
  x.check(3026);
  v.input_resistance_ohm = x.store(int16(50));
  x.check(3039);
  v.noise_volts = x.store(x.root(x.multiply(v.input_resistance_ohm, v.noise_power_w), 3053));
  x.check(3061);
  v.noise_microvolts = x.store(x.multiply(int32(1000000), v.noise_volts));
  x.check(3079);
  print_noise_line(run, round_to(x, v.noise_microvolts, 100), "UV (");

  print_text(out, "NOISE x 3.17 = ");
  const Extended signal = x.multiply(x.multiply(3.17f, v.noise_microvolts), int16(100));
  print_double(out, env, x.divide(x.floor(x.add(signal, half)), int16(100)));
  print_text(out, "UV (SIGNAL NEEDED FOR 10 DB S/N IS NOISE UV * 3.17)");
  end_line(out);

  v.antenna_gain = x.store(1);
  x.check(3244);
  v.wavelength_m = x.store(x.divide(int32(299792456), x.multiply(1000000.0f, v.frequency_mhz)));
  x.check(3267);
  {
    const Extended aperture = x.multiply(x.power(v.wavelength_m, int16(2), 3284), v.antenna_gain);
    const Extended received = x.multiply(int16(480), v.noise_power_w);
    const Extended scaled = x.multiply(received, x.power(pi, int16(2), 3316));
    v.field_v_per_m = x.store(x.root(x.divide(scaled, aperture), 3326));
  }
  x.check(3334);
  v.field_uv_per_m = x.store(x.multiply(int32(1000000), v.field_v_per_m));
  x.check(3352);
  print_text(out, "FIELD STRENGTH = ");
  print_double(out, env, round_to(x, v.field_uv_per_m, 100));
  print_text(out, "UV/M");
  end_line(out);

  v.field_dbu = x.store(x.multiply(x.multiply(log10_e, int16(20)), x.ln(v.field_uv_per_m)));
  x.check(3445);
  print_text(out, "FIELD STRENGTH = ");
  print_double(out, env, round_to(x, v.field_dbu, 100));
  print_text(out, "DBU");
  end_line(out);

  v.power_density_w_m2 = x.store(
      x.divide(x.power(v.field_v_per_m, int16(2), 3525), x.multiply(pi, int16(120))));
  x.check(3546);
  v.power_density_mw_m2 = x.store(x.multiply(int16(1000), v.power_density_w_m2));
  x.check(3564);
  print_text(out, "POWER DENSITY = ");
  print_single(out, env, v.power_density_mw_m2);
  print_text(out, "MW/M^2)");
  end_line(out);

  v.power_density_dbm_m2 =
      x.store(x.multiply(x.multiply(log10_e, int16(10)), x.ln(v.power_density_mw_m2)));
  x.check(3629);
  print_text(out, "POWER DENSITY = ");
  print_double(out, env, round_to(x, v.power_density_dbm_m2, 10));
  print_text(out, "DBM/M^2)");
  end_line(out);

  end_of_program_check(env);
  end_program(out);
}

}  // namespace kelvo
