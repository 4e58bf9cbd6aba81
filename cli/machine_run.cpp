// The machine-format run: one point, or a sweep streamed in blocks. A sweep
// is a batch job: its points are independent (each is computed anew from its
// entries), so workers compute consecutive chunks at once, each on its own
// run and its own thread's arithmetic unit, and the chunks go out in order,
// one write each. Chunk buffers keep their capacity from round to round, so
// nothing is allocated per point. A point whose calculation raises an error
// ends the run after the records before it, with one line on standard error
// naming its frequency and the error.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "calc/error_places.h"
#include "calc/point_figures.h"
#include "cli/program.h"
#include "cli/sweep.h"
#include "machine/machine_format.h"

namespace kelvo::cli {
namespace {

constexpr std::int64_t chunk_points = 2048;
constexpr std::size_t record_room = 1536;  // the longest, JSON with the report, is about 1100
constexpr unsigned max_workers = 8;

machine::Format machine_format(OutputFormat format) {
  switch (format) {
    case OutputFormat::tsv: return machine::Format::tsv;
    case OutputFormat::json: return machine::Format::json;
    default: return machine::Format::csv;
  }
}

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

// The records of points [first, last), up to the first that fails.
struct Chunk {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::string text;
  std::optional<RunError> error;
  Extended failed_frequency = 0;
};

struct MachineJob {
  const RunRequest& request;
  machine::Layout layout;
  StartSettings settings;
};

Extended point_frequency(const RunRequest& request, std::int64_t index) {
  return request.sweep ? sweep_frequency(*request.sweep, index) : request.frequency->value;
}

void compute_chunk(const MachineJob& job, Chunk& chunk) {
  chunk.text.clear();
  chunk.error.reset();
  CalculatorRun run = open_computing_run(job.settings);
  PointEntries entries{.frequency_mhz = 0,
                       .bandwidth_khz = job.request.bandwidth->value,
                       .noise_dbw_hz = std::nullopt};
  if (job.request.noise) entries.noise_dbw_hz = job.request.noise->value;
  for (std::int64_t i = chunk.first; i < chunk.last; ++i) {
    entries.frequency_mhz = point_frequency(job.request, i);
    // The library's logarithm and power leave flags of their own behind.
    clear_arithmetic_flags();
    try {
      machine::append_record(chunk.text, job.layout, compute_point(run, entries));
    } catch (const RunError& error) {
      chunk.error = error;
      chunk.failed_frequency = entries.frequency_mhz;
      break;
    }
  }
  reset_arithmetic_unit();
}

// Standard output without stdio's own buffer, so that each text is one write;
// false when the write failed, with errno telling why.
bool write_out(const std::string& text) {
  return text.empty() || std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

ProgramResult output_failed() {
  write_error_line(std::string("kelvo: cannot write the output: ") + std::strerror(errno));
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
  const MachineJob job{request, {machine_format(request.format), request.noise.has_value()},
                       read_start_settings()};
  const std::int64_t points = request.sweep ? request.sweep->points : 1;
  const std::int64_t chunks_needed = (points + chunk_points - 1) / chunk_points;
  const auto workers = static_cast<std::size_t>(std::clamp<std::int64_t>(
      std::min<std::int64_t>(std::thread::hardware_concurrency(), max_workers), 1, chunks_needed));
  std::vector<Chunk> chunks(workers);
  for (Chunk& chunk : chunks) chunk.text.reserve(static_cast<std::size_t>(chunk_points) * record_room);

  // A reader that went away is an output that could not be written (status 1
  // and its line), as on the screen run, not a death by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::string header;
  machine::append_header(header, job.layout);
  if (!write_out(header)) return output_failed();
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (std::int64_t first = 0; first < points;) {
    for (Chunk& chunk : chunks) {
      chunk.first = std::min(first, points);
      chunk.last = std::min(first + chunk_points, points);
      first = chunk.last;
    }
    threads.clear();
    for (std::size_t t = 1; t < workers; ++t)
      threads.emplace_back(compute_chunk, std::cref(job), std::ref(chunks[t]));
    compute_chunk(job, chunks[0]);
    for (std::thread& thread : threads) thread.join();
    for (const Chunk& chunk : chunks) {
      if (!write_out(chunk.text)) return output_failed();
      if (chunk.error) {
        write_error_line("kelvo: at " + frequency_text(chunk.failed_frequency) +
                         " MHz: " + describe_run_error(*chunk.error));
        return {1, false};
      }
    }
  }
  return {0, false};
}

}  // namespace kelvo::cli
