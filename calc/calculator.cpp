// The start of the main routine, and the one place a run ends: the normal
// end returns here; a user break, an end of input, a closed output and a
// raised error unwind here.
//
// The unwind types (UserBreak, InputEnded, RunError, OutputClosed) are not
// std::exceptions on purpose: they are ends of the run, not failures for a
// generic handler, and a catch of std::exception anywhere on the way must not
// take one for an error of its own and swallow it.
#include "calc/calculator.h"

#include <cstdlib>
#include <string>

#include "console/error_report.h"
#include "platform/display.h"

namespace kelvo {
namespace {

// The diagnostic for an end of input: the prompt that had no answer.
std::string input_ended_line(const InputEnded& end) {
  std::string line = "input ended before an answer to ";
  if (end.prompt) {
    line += '"';
    line += *end.prompt;
    line += '"';
  } else {
    line += "an entry";
  }
  return diagnostic_line(line);
}

}  // namespace

void run_noise_calculator(CalculatorRun& run) {
  check_user_break(run.stream);
  load_low_band_set(run.table);
  end_line(run.stream);
  print_text(run.stream, "KELVO v1.0, 30 May 2003");
  end_line(run.stream);
  print_text(run.stream, "MAN-MADE AND GALACTIC NOISE, .3 TO 1000 MHZ");
  end_line(run.stream);
  end_line(run.stream);
  run_dialogue(run);
}

std::optional<bool> yes_no_setting(const char* value) {
  if (value == nullptr) return std::nullopt;
  switch (value[0]) {
    case 'Y':
    case 'T': return true;
    case 'F':
    case 'N': return false;
    default: return std::nullopt;
  }
}

StartSettings read_start_settings() {
  return {.emulated_unit = yes_no_setting(std::getenv("87")) == false};
}

ArithmeticEnvironment start_run_arithmetic(const StartSettings& settings) {
  return start_arithmetic(settings.emulated_unit);
}

CalculatorRun open_run(PrintStream stream, const StartSettings& settings) {
  return {.stream = stream,
          .picture = {},
          .entry = {},
          .arith = start_run_arithmetic(settings),
          .table = {},
          .values = {},
          .environments = {},
          .entered_noise_dbw_hz = std::nullopt,
          .typed_entries = {}};
}

RunOutcome run_calculator(platform::Display& display, platform::Keyboard& keyboard,
                          const StartSettings& settings) {
  CalculatorRun run = open_run(open_print_stream(display, keyboard), settings);
  RunOutcome outcome;
  bool output_closed = false;
  try {
    run_noise_calculator(run);
  } catch (const UserBreak&) {
    // The normal end returns; a user break unwinds.
    outcome.interrupted = true;
  } catch (const InputEnded& end) {
    outcome.exit_status = failure_status;
    outcome.diagnostic = input_ended_line(end);
  } catch (const RunError& error) {
    try {
      write_error_report(run.stream, error);
      show_cursor(run.stream);
    } catch (const platform::OutputClosed&) {
      output_closed = true;
    }
    // A run that stopped on an error must not look like a success to a script.
    outcome.exit_status = failure_status;
    outcome.error = error;
    if (const Entry entry = place_entry(static_cast<Place>(error.place)); entry != Entry::none)
      outcome.failed_entry = run.typed_entries[static_cast<std::size_t>(entry) - 1];
  } catch (const platform::OutputClosed&) {
    output_closed = true;
  }
  reset_arithmetic_unit();
  display.close_down();
  // Output lost at any point, the last write at close-down included, fails
  // the run, whatever else ended it.
  if (const int error = display.output_error(); output_closed || error != 0) {
    outcome.exit_status = failure_status;
    outcome.error.reset();
    outcome.reader_gone = reader_gone(error);
    outcome.diagnostic = outcome.reader_gone ? std::string() : output_failure_line(error);
  }
  if (run.entered_noise_dbw_hz && *run.entered_noise_dbw_hz > 0)
    outcome.warning = positive_density_warning(message_number(*run.entered_noise_dbw_hz));
  return outcome;
}

std::string positive_density_warning(std::string_view shown) {
  return diagnostic_line("warning: a noise density of " + std::string(shown) +
                         " dBW/Hz is positive; densities are negative, such as -170");
}

}  // namespace kelvo
