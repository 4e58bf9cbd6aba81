// The dialogue stage: frequency and bandwidth, the band selection and the five
// lines of the environment table with its footnotes. Every statement stores
// its result as a Single and ends with its check; the numbers passed to the
// checks are the places an error report names. A pass computes its four
// stores first and then prints its line, so a pass run without lines makes
// the same statements in the same order.

#include "calc/calculator.h"
#include "calc/run_arithmetic.h"

namespace kelvo {
namespace {

constexpr double log10_e = 0.4342945;  // a binary64 constant, deliberately not a Single
constexpr std::string_view row_picture = "####.#";

void print_column(CalculatorRun& run, Extended value, Place place) {
  set_fixed_picture(run.picture, row_picture);
  print_fixed(run.stream, run.picture, run.arith, value, place_number(place));
}

// c - d*log10(F) - 204 in two stores, the bandwidth in dB and the noise in it.
EnvironmentFigures compute_table_pass(CalculatorRun& run, const EnvironmentRow& row) {
  const RunArithmetic math{run.arith};
  CalculatorValues& v = run.values;
  const Extended c = extended_from_single(row.intercept_db);
  const Extended d = extended_from_single(row.slope_db_per_decade);

  const Extended slope =
      math.multiply(math.multiply(log10_e, d), math.natural_log(v.frequency_mhz));
  v.noise_dbw_hz = math.store_single(math.add(slope, math.subtract(int16(204), c)));
  math.after_statement_check(Place::row_density);
  v.noise_dbw_hz = math.store_single(math.multiply(-1, v.noise_dbw_hz));
  math.after_statement_check(Place::row_density_sign);
  v.bandwidth_db = math.store_single(
      math.multiply(math.multiply(log10_e, int16(10)), math.natural_log(v.bandwidth_hz)));
  math.after_statement_check(Place::row_bandwidth_db);
  v.noise_dbw = math.store_single(math.add(v.bandwidth_db, v.noise_dbw_hz));
  math.after_statement_check(Place::row_noise_dbw);
  // The noise factor is printed from the Extended sum, never stored; a sum of
  // two finite values of this size cannot fault.
  return {v.noise_dbw_hz, v.noise_dbw, math.add(v.noise_dbw_hz, int16(204)),
          in_stated_range(row, v.frequency_mhz)};
}

void print_table_line(CalculatorRun& run, const EnvironmentRow& row,
                      const EnvironmentFigures& figures) {
  const RunArithmetic math{run.arith};
  PrintStream& out = run.stream;
  print_text(out, row.name);
  next_zone(out);
  math.after_statement_check(Place::row_name_printed);
  print_column(run, extended_from_single(figures.density_dbw_hz), Place::row_density_printed);
  math.after_statement_check(Place::row_density_printed);
  print_text(out, "  DBW/HZ,");
  tab_to(out, 32);
  print_column(run, extended_from_single(figures.noise_dbw), Place::row_noise_printed);
  math.after_statement_check(Place::row_noise_printed);
  print_text(out, "  DBW (BW),");
  tab_to(out, 50);
  print_column(run, figures.noise_factor_db, Place::row_noise_factor_printed);
  math.after_statement_check(Place::row_noise_factor_printed);
  print_text(out, " DB>TKO, ");
  print_text(out, row.range_label);
  end_line(out);
  math.after_statement_check(Place::row_line_ended);
}

}  // namespace

Single store_entry(CalculatorRun& run, Extended typed, Place place) {
  const RunArithmetic math{run.arith};
  const Single stored = math.store_single(typed);
  math.after_statement_check(place);
  return stored;
}

void run_environment_table(CalculatorRun& run, Lines lines) {
  const RunArithmetic math{run.arith};
  CalculatorValues& v = run.values;
  select_band(run.table, v.frequency_mhz);
  v.bandwidth_hz = math.store_single(math.multiply(int16(1000), v.bandwidth_khz));
  math.after_statement_check(Place::bandwidth_hz);
  if (lines == Lines::print) end_line(run.stream);

  // The loop counter is a Single like every other value: its compare and its
  // conversion to the row number go through the arithmetic as any statement's.
  v.row_limit = math.store_single(int16(environment_rows));
  v.row_step = math.store_single(1);
  v.row_counter = math.store_single(1);
  math.after_statement_check(Place::table_counter_start);
  for (;;) {
    const Comparison test = math.compare(v.row_counter, v.row_limit);
    math.after_statement_check(Place::table_counter_test);
    if (test == Comparison::greater) break;
    const int row_number = math.to_int16(v.row_counter);
    const EnvironmentRow& row = table_row(run.table, row_number);
    EnvironmentFigures& figures = run.environments[static_cast<std::size_t>(row_number - 1)];
    figures = compute_table_pass(run, row);
    if (lines == Lines::print) print_table_line(run, row, figures);
    v.row_counter = math.store_single(math.add(v.row_step, v.row_counter));
  }
}

TableConstants table_constants(CalculatorRun& run, Extended bandwidth_khz) {
  const RunArithmetic math{run.arith};
  TableConstants k;
  k.bandwidth_khz = store_entry(run, bandwidth_khz, Place::bandwidth_entry);
  k.bandwidth_hz = math.store_single(math.multiply(int16(1000), k.bandwidth_khz));
  k.bandwidth_db = math.store_single(
      math.multiply(math.multiply(log10_e, int16(10)), math.natural_log(k.bandwidth_hz)));
  load_low_band_set(k.sets[0]);
  load_high_band_set(k.sets[1]);
  for (std::size_t band = 0; band < k.sets.size(); ++band) {
    for (std::size_t i = 0; i < environment_rows; ++i) {
      const EnvironmentRow& row = k.sets[band].rows[i];
      const Extended c = extended_from_single(row.intercept_db);
      const Extended d = extended_from_single(row.slope_db_per_decade);
      k.terms[band][i] = {math.multiply(log10_e, d), math.subtract(int16(204), c)};
    }
  }
  return k;
}

// compute_table_pass's steps in its order, less those of the constants, and
// its sign change as the Single's own.
void run_environment_table_from(CalculatorRun& run, const TableConstants& k) {
  const RunArithmetic math{run.arith};
  const Single frequency = run.values.frequency_mhz;
  const std::size_t band = selects_high_band(frequency) ? 1 : 0;
  const Extended log_frequency = math.natural_log(frequency);
  for (std::size_t i = 0; i < environment_rows; ++i) {
    const TableConstants::RowTerms& terms = k.terms[band][i];
    const Single negated_density =
        math.store_single(math.add(math.multiply(terms.slope, log_frequency), terms.offset));
    // The table's -1 * density stored again is the Single's own sign change:
    // exact and flagless for every value but a NaN, which a clean pass never
    // holds (only a flagged logarithm or store gives one).
    const Single density = -negated_density;
    const Single noise = math.store_single(math.add(k.bandwidth_db, density));
    run.environments[i] = {density, noise, math.add(density, int16(204)),
                           in_stated_range(k.sets[band].rows[i], frequency)};
  }
}

void run_dialogue(CalculatorRun& run) {
  CalculatorValues& v = run.values;
  PrintStream& out = run.stream;
  constexpr EntryOptions entry_options{.show_question = true, .end_line_after = true};

  const Extended frequency = read_number_entry(out, run.entry, "ENTER FREQUENCY (MHZ)", entry_options);
  run.typed_entries[0] = run.entry.text;
  v.frequency_mhz = store_entry(run, frequency, Place::frequency_entry);
  const Extended bandwidth = read_number_entry(out, run.entry, "ENTER BANDWIDTH (KHZ)", entry_options);
  run.typed_entries[1] = run.entry.text;
  v.bandwidth_khz = store_entry(run, bandwidth, Place::bandwidth_entry);
  run_environment_table(run, Lines::print);

  print_text(out, "  (-204 DBW/HZ = 0 DB TKO)");
  end_line(out);
  print_text(out, "  (DBW AT RECEIVER TERMINALS, 50 OHMS)");
  end_line(out);
  end_line(out);
  print_received_noise_report(run);
}

}  // namespace kelvo
