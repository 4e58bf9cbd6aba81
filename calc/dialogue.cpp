// The dialogue stage: frequency and bandwidth, the band selection and the five
// lines of the environment table with its footnotes. Every statement stores
// its result as a Single and ends with its check; the numbers passed to the
// checks are the places an error report names.
#include <cstdint>

#include "calc/calculator.h"
#include "calc/evaluation.h"

namespace kelvo {
namespace {

constexpr double log10_e = 0.4342945;  // a binary64 constant, deliberately not a Single
constexpr std::string_view row_picture = "####.#";

void print_column(CalculatorRun& run, Extended value, std::uint32_t place) {
  set_fixed_picture(run.picture, row_picture);
  print_fixed(run.stream, run.picture, run.arith, value, place);
}

void run_table_pass(CalculatorRun& run, int row_number) {
  const Evaluation x{run.arith};
  CalculatorValues& v = run.values;
  const EnvironmentRow& row = table_row(run.table, row_number);
  const Extended c = row.intercept_db;
  const Extended d = row.slope_db_per_decade;

  // c - d*log10(F) - 204 in two stores: the positive sum, then its sign change.
  const Extended slope = x.multiply(x.multiply(log10_e, d), x.ln(v.frequency_mhz));
  v.noise_dbw_hz = x.store(x.add(slope, x.subtract(int16(204), c)));
  x.check(2186);
  v.noise_dbw_hz = x.store(x.multiply(-1, v.noise_dbw_hz));
  x.check(2205);
  v.bandwidth_db = x.store(x.multiply(x.multiply(log10_e, int16(10)), x.ln(v.bandwidth_hz)));
  x.check(2235);
  v.noise_dbw = x.store(x.add(v.bandwidth_db, v.noise_dbw_hz));
  x.check(2253);

  PrintStream& out = run.stream;
  print_text(out, row.name);
  next_zone(out);
  x.check(2308);
  print_column(run, v.noise_dbw_hz, 2335);
  x.check(2335);
  print_text(out, "  DBW/HZ,");
  tab_to(out, 32);
  print_column(run, v.noise_dbw, 2380);
  x.check(2380);
  print_text(out, "  DBW (BW),");
  tab_to(out, 50);
  // The noise factor is printed from the Extended sum, never stored.
  print_column(run, x.add(v.noise_dbw_hz, int16(204)), 2433);
  x.check(2433);
  print_text(out, " DB>TKO, ");
  print_text(out, row.range_label);
  end_line(out);
  x.check(2499);
}

}  // namespace

void run_dialogue(CalculatorRun& run) {
  const Evaluation x{run.arith};
  CalculatorValues& v = run.values;
  PrintStream& out = run.stream;

  v.frequency_mhz = x.store(read_number_entry(out, run.entry, "ENTER FREQUENCY (MHZ)", true, true));
  x.check(1074);
  v.bandwidth_khz = x.store(read_number_entry(out, run.entry, "ENTER BANDWIDTH (KHZ)", true, true));
  x.check(1096);
  select_band(run.table, v.frequency_mhz);
  v.bandwidth_hz = x.store(x.multiply(int16(1000), v.bandwidth_khz));
  x.check(2035);
  end_line(out);

  // The loop runs on Single values as the original loop variables did.
  v.row_limit = x.store(int16(environment_rows));
  v.row_step = x.store(1);
  v.row_counter = x.store(1);
  x.check(2068);
  for (;;) {
    const Comparison test = compare(run.arith, v.row_counter, v.row_limit);
    x.check(2530);
    if (test == Comparison::greater) break;
    run_table_pass(run, to_int16(run.arith, v.row_counter));
    v.row_counter = x.store(x.add(v.row_step, v.row_counter));
  }

  print_text(out, "  (-204 DBW/HZ = 0 DB TKO)");
  end_line(out);
  print_text(out, "  (DBW AT RECEIVER TERMINALS, 50 OHMS)");
  end_line(out);
  end_line(out);
  print_received_noise_report(run);
}

}  // namespace kelvo
