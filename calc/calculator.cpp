// The start of the main routine, and the one place a run ends: the normal
// end, a user break, an end of input and a raised error all unwind here.
#include "calc/calculator.h"

#include <cstdlib>

#include "console/error_report.h"

namespace kelvo {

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
  StartSettings settings;
  settings.variable_87 = std::getenv("87");
  settings.snow_check = yes_no_setting(std::getenv("CGASNOWCHK"));
  settings.hercules = yes_no_setting(std::getenv("HERC"));
  settings.vga = yes_no_setting(std::getenv("VGA"));
  return settings;
}

RunOutcome run_calculator(platform::Display& display, platform::Keyboard& keyboard,
                          const StartSettings& settings) {
  CalculatorRun run{open_print_stream(display, keyboard), {}, {}, start_arithmetic(yes_no_setting(settings.variable_87) == false), {}, {}};
  RunOutcome outcome;
  try {
    run_noise_calculator(run);
  } catch (const ProgramEnd& end) {
    outcome = {end.exit_status, end.diagnostic};
  } catch (const RunError& error) {
    write_error_report(run.stream, error);
    show_cursor(run.stream);
    // A run that stopped on an error must not look like a success to a script.
    outcome = {1, {}};
  }
  reset_arithmetic_unit();
  display.close_down();
  return outcome;
}

}  // namespace kelvo
