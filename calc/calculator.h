// The calculator's run: the single instances that live for the whole run (the
// print stream, the current picture, the typed entry line, the arithmetic
// environment, the noise model table and the calculator's values), and the
// main routine with its three stages: start and title, dialogue with the
// environment table, received-noise report. The table and the report compute
// and print in one order; run without their lines (Lines::skip) they compute
// the same values for the machine formats. The normal end returns to
// run_calculator; a user break, an end of input and a raised error unwind to
// it. Tests create a run afresh for every dialogue.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "calc/error_places.h"
#include "calc/noise_model.h"
#include "console/diagnostic.h"
#include "console/fixed_field.h"
#include "console/line_entry.h"
#include "console/print_stream.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "runtime/arithmetic.h"

namespace kelvo {

// The values of the dialogue and the report, each stored as a Single.
struct CalculatorValues {
  Single frequency_mhz = 0;
  Single bandwidth_khz = 0;
  Single bandwidth_hz = 0;
  Single row_limit = 0;
  Single row_step = 0;
  Single row_counter = 0;
  Single noise_dbw_hz = 0;  // the table's density per row, then the entered density
  Single bandwidth_db = 0;
  Single noise_dbw = 0;

  Single report_bandwidth_db = 0;
  Single noise_factor_db = 0;
  Single noise_power_dbw = 0;
  Single noise_power_dbm = 0;
  Single noise_power_w = 0;
  Single input_resistance_ohm = 0;
  Single noise_volts = 0;
  Single noise_microvolts = 0;
  Single antenna_gain = 0;
  Single wavelength_m = 0;
  Single field_v_per_m = 0;
  Single field_uv_per_m = 0;
  Single field_dbu = 0;
  Single power_density_w_m2 = 0;
  Single power_density_mw_m2 = 0;
  Single power_density_dbm_m2 = 0;
};

// One environment's line of the table as computed, kept after the values of
// the next pass overwrite the shared slots.
struct EnvironmentFigures {
  Single density_dbw_hz = 0;
  Single noise_dbw = 0;
  Extended noise_factor_db{};  // density + 204, never stored
  bool in_range = false;         // the frequency inside the row's stated range
};

struct CalculatorRun {
  PrintStream stream;
  FixedPicture picture;
  EntryLine entry;
  ArithmeticEnvironment arith;
  NoiseModelTable table;
  CalculatorValues values;
  std::array<EnvironmentFigures, environment_rows> environments;
  // The noise density as the dialogue stored it from its entry, once it has.
  std::optional<Single> entered_noise_dbw_hz;
  // The lines typed for the frequency, the bandwidth and the noise density,
  // as far as the dialogue got.
  std::array<std::optional<std::string>, 3> typed_entries;
};

// Whether a stage prints its lines or only computes.
enum class Lines { print, skip };

// Settings read from the process environment at start, parsed once.
struct StartSettings {
  // The variable "87" beginning with F or N chooses the software emulation
  // of the arithmetic unit. CGASNOWCHK, HERC and VGA, which once chose how a
  // display adapter was driven, are accepted and change nothing here.
  bool emulated_unit = false;
};

// A value beginning with Y or T is yes, with F or N no; anything else, or no
// value, leaves the choice to the program.
std::optional<bool> yes_no_setting(const char* value);

StartSettings read_start_settings();

// The arithmetic environment of a run started with these settings.
ArithmeticEnvironment start_run_arithmetic(const StartSettings& settings);

// A run's single instances, fresh, on this print stream (an empty one when
// nothing is printed).
CalculatorRun open_run(PrintStream stream, const StartSettings& settings);

struct RunOutcome {
  int exit_status = success_status;
  std::string diagnostic;  // a line for standard error, or empty
  std::string warning;     // a line for standard error about an entry, or empty
  bool interrupted = false;          // a user break ended the run
  // The output's reader went away: no diagnostic, and the caller ends the
  // process as a filter ends then (reader_gone in console/diagnostic.h).
  bool reader_gone = false;
  std::optional<RunError> error;     // the error report the run ended with
  // The line typed for the entry that alone made the error's place fail.
  std::optional<std::string> failed_entry;
};

// Runs one whole dialogue on this display and keyboard and closes the console
// down. Exit status success after the normal end and a user break (which sets
// interrupted), failure after an error report, an input that ended before an
// entry or an output that could not be written. An entered noise density
// above 0 dBW/Hz leaves the warning.
RunOutcome run_calculator(platform::Display& display, platform::Keyboard& keyboard,
                          const StartSettings& settings = {});

// "kelvo: warning: a noise density of SHOWN dBW/Hz is positive; ...", for a
// density above 0 dBW/Hz, as an entry or an option value: it is computed as
// given.
std::string positive_density_warning(std::string_view shown);
// The main routine's stages, each continuing into the next; the report
// returns at the normal end.
void run_noise_calculator(CalculatorRun& run);
void run_dialogue(CalculatorRun& run);
void print_received_noise_report(CalculatorRun& run);

// The parts of the stages that compute. An entry's value stored with its
// check (Place::frequency_entry, bandwidth_entry or noise_entry).
Single store_entry(CalculatorRun& run, Extended typed, Place place);
// After both entries: the band, the bandwidth in Hz and the five passes, each
// filling run.environments; with Lines::print the table's lines and the empty
// line before them.
void run_environment_table(CalculatorRun& run, Lines lines);
// What the environment table works out alike at every frequency for one
// bandwidth: the bandwidth's stores and its dB, and each row's two
// coefficient terms in both coefficient sets, each with the table's own
// steps. The loop counter's statements have no part: on the whole numbers 1
// to 6 they neither round nor flag.
struct TableConstants {
  struct RowTerms {
    Extended slope{};   // log10(e) * d
    Extended offset{};  // 204 - c
  };
  Single bandwidth_khz = 0;
  Single bandwidth_hz = 0;
  Single bandwidth_db = 0;
  std::array<NoiseModelTable, 2> sets;  // the low band's, the high band's
  std::array<std::array<RowTerms, environment_rows>, 2> terms;
};

// The constants for a bandwidth as typed (its entry stored with its check).
// Their steps' flags are the caller's to check.
TableConstants table_constants(CalculatorRun& run, Extended bandwidth_khz);

// The table's figures into run.environments for the frequency stored in
// run.values.frequency_mhz, taking the constants' values instead of their
// steps. For a computation checked once (begin_checking_once) and redone in
// full when it is not clean: it skips the statement checks, and its values
// are run_environment_table's wherever no step flags, since every step it
// takes is one of that table's on the same operands, but for one that gives
// the same value with no flag where the others raise none.
void run_environment_table_from(CalculatorRun& run, const TableConstants& constants);

// After the noise entry: every figure of the report, with its lines or not.
void run_received_noise_report(CalculatorRun& run, Lines lines);

// What the report works out alike at every frequency for one bandwidth and
// noise density: its noise power and voltage stages whole, and the terms of
// the field strength and the power density that need no frequency.
struct ReportConstants {
  CalculatorValues values;  // the noise power and voltage stages' stores
  Single antenna_gain = 0;
  Extended received_scaled{};       // 480 * noise power * pi^2
  Extended twenty_log10_e{};        // 0.4343 * 20
  Extended free_space_impedance{};  // pi * 120
  Extended ten_log10_e{};           // 0.4343 * 10
};

// The constants after the noise entry is stored in run.values.noise_dbw_hz
// and the bandwidth in run.values.bandwidth_khz; their steps' flags are the
// caller's to check.
ReportConstants report_constants(CalculatorRun& run);

// The report's figures into run.values for the frequency stored in
// run.values.frequency_mhz, taking the constants' values instead of their
// steps; for a computation checked once, as run_environment_table_from.
void run_received_noise_report_from(CalculatorRun& run, const ReportConstants& constants);
// 3.17 times the stored noise voltage in microvolts (the signal for 10 dB
// S/N), as the report prints it before rounding; never stored.
Extended received_signal_microvolts(CalculatorRun& run);

}  // namespace kelvo
