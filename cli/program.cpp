// Usage errors write nothing on standard output. The screen run is the
// dialogue with the given answers typed; the error report keeps its screen
// text, and a plain line on standard error says what stopped the run when
// someone reads standard error apart from the screen. Warnings about option
// values go out before any run starts.
#include "cli/program.h"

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

// --help and --version, as every run writes: SIGPIPE is ignored so that a
// reader that went away shows as EPIPE, and the run ends quietly after it.
ProgramResult write_text(const std::string& text) {
  platform::ignore_broken_pipe();
  if (const int error = platform::write_fully(platform::standard_output, text); error != 0)
    return output_failed(error);
  return {success_status, false};
}

}  // namespace

ProgramResult output_failed(int error_number) {
  if (reader_gone(error_number)) return {.exit_status = failure_status, .interrupted = false, .reader_gone = true};
  write_diagnostic_line(output_failure_line(error_number));
  return {failure_status, false};
}

ProgramResult run_screen(const RunRequest& request) {
  const StartSettings settings = read_start_settings();
  auto console = platform::open_process_console();
  AnsweringKeyboard answering(console->keyboard(),
                              {typed(request.frequency), typed(request.bandwidth), typed(request.noise)});
  // With nothing to answer the keys come straight from the console.
  const bool answers = request.frequency || request.bandwidth || request.noise;
  platform::Keyboard& keyboard = answers ? static_cast<platform::Keyboard&>(answering) : console->keyboard();
  const RunOutcome outcome = run_calculator(console->display(), keyboard, settings);
  // The screen already shows the report when standard error is its terminal;
  // a noise given as an option was warned about before the run.
  const auto error_apart = [] { return !platform::same_terminal(1, 2); };
  if (!outcome.warning.empty() && !request.noise && error_apart()) console->write_diagnostic(outcome.warning);
  if (outcome.error && error_apart()) {
    std::string line = describe_run_error(*outcome.error);
    if (outcome.failed_entry) line += "; the entry was '" + quoted_input(*outcome.failed_entry) + "'";
    console->write_diagnostic(diagnostic_line(line));
  }
  if (!outcome.diagnostic.empty()) console->write_diagnostic(outcome.diagnostic);
  console.reset();
  return {outcome.exit_status, outcome.interrupted, outcome.reader_gone};
}

ProgramResult run_program(int argc, char* const argv[], SweepShare share) {
  const ParsedCommandLine parsed = parse_command_line(argc, argv);
  if (!parsed.usage_error.empty()) {
    write_diagnostic_line(parsed.usage_error);
    return {usage_error_status, false};
  }
  const RunRequest& request = parsed.request;
  switch (request.action) {
    case Action::help: return write_text(usage_text());
    case Action::version: return write_text(version_text());
    case Action::run: break;
  }
  for (const std::string& warning : parsed.warnings) write_diagnostic_line(warning);
  if (request.format && !request.plot_file && !request.crossover) return run_machine(request, share);
  if (share.part != 0) return {success_status, false};
  if (request.plot_file) return run_plot(request);
  if (request.crossover) return run_crossover(request);
  return run_screen(request);
}

}  // namespace kelvo::cli
