// The machine-format run: one point, or a sweep streamed in blocks. Records
// are appended to one buffer that keeps its capacity, and each full block
// goes out in one write, so a long sweep allocates nothing per point. A point
// whose calculation raises an error ends the run after the records before it,
// with one line on standard error naming its frequency and the error.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "calc/error_places.h"
#include "calc/point_figures.h"
#include "cli/program.h"
#include "cli/sweep.h"
#include "machine/machine_format.h"

namespace kelvo::cli {
namespace {

constexpr std::size_t block_size = 64 * 1024;
constexpr std::size_t record_room = 4096;  // far above the longest record

machine::Format machine_format(OutputFormat format) {
  switch (format) {
    case OutputFormat::tsv: return machine::Format::tsv;
    case OutputFormat::json: return machine::Format::json;
    default: return machine::Format::csv;
  }
}

// Standard output without stdio's own buffer: each block is one write.
class BlockOutput {
 public:
  BlockOutput() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    text.reserve(block_size + record_room);
  }

  // False once a write failed; error() then holds its errno.
  bool write_if_full() { return text.size() < block_size || write_all(); }
  bool write_all() {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
      error_ = errno;
      return false;
    }
    text.clear();
    return true;
  }
  int error() const { return error_; }

  std::string text;

 private:
  int error_ = 0;
};

void write_error_line(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
}

std::string frequency_text(Extended frequency_mhz) {
  char text[32];
  const auto result =
      std::to_chars(std::begin(text), std::end(text), static_cast<double>(frequency_mhz));
  return std::string(text, result.ptr);
}

ProgramResult output_failed(const BlockOutput& out) {
  write_error_line(std::string("kelvo: cannot write the output: ") + std::strerror(out.error()));
  return {1, false};
}

}  // namespace

Extended sweep_frequency(const SweepRange& range, std::int64_t index) {
  if (index <= 0) return range.from_mhz;
  if (index >= range.points - 1) return range.to_mhz;
  const Extended low = std::log10(range.from_mhz);
  const Extended high = std::log10(range.to_mhz);
  const Extended step = (high - low) / static_cast<Extended>(range.points - 1);
  return std::pow(10.0L, low + step * static_cast<Extended>(index));
}

ProgramResult run_machine(const RunRequest& request) {
  const machine::Layout layout{machine_format(request.format), request.noise.has_value()};
  CalculatorRun run = open_computing_run(read_start_settings());
  PointEntries entries{.frequency_mhz = 0,
                       .bandwidth_khz = request.bandwidth->value,
                       .noise_dbw_hz = std::nullopt};
  if (request.noise) entries.noise_dbw_hz = request.noise->value;
  const std::int64_t points = request.sweep ? request.sweep->points : 1;

  BlockOutput out;
  machine::append_header(out.text, layout);
  ProgramResult result;
  for (std::int64_t i = 0; i < points; ++i) {
    entries.frequency_mhz =
        request.sweep ? sweep_frequency(*request.sweep, i) : request.frequency->value;
    // The library's logarithm and power leave flags of their own behind.
    clear_arithmetic_flags();
    try {
      machine::append_record(out.text, layout, compute_point(run, entries));
    } catch (const RunError& error) {
      if (!out.write_all()) return output_failed(out);
      write_error_line("kelvo: at " + frequency_text(entries.frequency_mhz) +
                       " MHz: " + describe_run_error(error));
      result.exit_status = 1;
      break;
    }
    if (!out.write_if_full()) return output_failed(out);
  }
  reset_arithmetic_unit();
  if (!out.write_all()) return output_failed(out);
  return result;
}

}  // namespace kelvo::cli
