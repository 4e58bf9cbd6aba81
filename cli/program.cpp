// Usage errors write nothing on standard output. The screen run is the
// dialogue with the given answers typed; the error report keeps its screen
// text, and a plain line on standard error says what stopped the run when
// someone reads standard error apart from the screen.
#include "cli/program.h"

#include <cstring>
#include <string>

#include "calc/calculator.h"
#include "calc/error_places.h"
#include "cli/answering_keyboard.h"
#include "platform/descriptor_write.h"
#include "platform/process_console.h"
#include "platform/terminal.h"

namespace kelvo::cli {
namespace {

std::optional<std::string> typed(const std::optional<GivenValue>& given) {
  if (!given) return std::nullopt;
  return given->text;
}

}  // namespace

void write_error_line(const std::string& line) {
  platform::write_fully(platform::standard_error, line + '\n');  // nowhere to report its failure
}

ProgramResult run_screen(const RunRequest& request) {
  const StartSettings settings = read_start_settings();
  auto console = platform::open_process_console();
  AnsweringKeyboard keyboard(console->keyboard(),
                             {typed(request.frequency), typed(request.bandwidth), typed(request.noise)});
  const RunOutcome outcome = run_calculator(console->display(), keyboard, settings);
  // The screen already shows the report when standard error is its terminal.
  if (outcome.error && !platform::same_terminal(1, 2))
    console->write_diagnostic("kelvo: " + describe_run_error(*outcome.error));
  if (!outcome.diagnostic.empty()) console->write_diagnostic(outcome.diagnostic);
  console.reset();
  return {outcome.exit_status, outcome.interrupted};
}

ProgramResult run_program(int argc, char* const argv[]) {
  const ParsedCommandLine parsed = parse_command_line(argc, argv);
  if (!parsed.usage_error.empty()) {
    write_error_line(parsed.usage_error);
    return {usage_error_status, false};
  }
  const RunRequest& request = parsed.request;
  std::string text;
  switch (request.action) {
    case Action::help: text = usage_text(); break;
    case Action::version: text = version_text(); break;
    case Action::run:
      if (request.plot_file) return run_plot(request);
      return request.format == OutputFormat::screen ? run_screen(request) : run_machine(request);
  }
  if (const int error = platform::write_fully(platform::standard_output, text); error != 0) {
    write_error_line(std::string("kelvo: cannot write the output: ") + std::strerror(error));
    return {1, false};
  }
  return {0, false};
}

}  // namespace kelvo::cli
