// The calculator's run: the single instances that live for the whole run (the
// print stream, the current picture, the typed entry line, the arithmetic
// environment, the noise model table and the calculator's values), and the
// main routine with its three stages: start and title, dialogue with the
// environment table, received-noise report. A run ends by unwinding to
// run_calculator, which writes an error report when one is due and closes the
// console down; tests create a run afresh for every dialogue.
#pragma once

#include <optional>
#include <string>

#include "calc/noise_model.h"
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

struct CalculatorRun {
  PrintStream stream;
  FixedPicture picture;
  EntryLine entry;
  ArithmeticEnvironment arith;
  NoiseModelTable table;
  CalculatorValues values;
};

// Settings read from the process environment at start.
struct StartSettings {
  const char* variable_87 = nullptr;  // coprocessor or emulation; null when unset
  // How an old display adapter would be driven (retrace waits, adapter
  // detection). They change nothing that this console shows.
  std::optional<bool> snow_check;
  std::optional<bool> hercules;
  std::optional<bool> vga;
};

// A value beginning with Y or T is yes, with F or N no; anything else, or no
// value, leaves the choice to the program.
std::optional<bool> yes_no_setting(const char* value);

StartSettings read_start_settings();

struct RunOutcome {
  int exit_status = 0;
  std::string diagnostic;  // a line for standard error, or empty
};

// Runs one whole dialogue on this display and keyboard and closes the console
// down. Exit status 0 after the normal end and a user break, 1 after an error
// report or an input that ended before an entry.
RunOutcome run_calculator(platform::Display& display, platform::Keyboard& keyboard,
                          const StartSettings& settings = {});

// The main routine's stages; none returns normally.
[[noreturn]] void run_noise_calculator(CalculatorRun& run);
[[noreturn]] void run_dialogue(CalculatorRun& run);
[[noreturn]] void print_received_noise_report(CalculatorRun& run);

}  // namespace kelvo
