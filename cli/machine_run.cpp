// The machine-format run: one point, or a sweep streamed in blocks. A sweep
// is a batch job: its points are independent (each is computed anew from its
// entries), so workers compute consecutive chunks at once, each on its own
// run and its own thread's arithmetic unit, and the chunks go out in order,
// one write each. Chunk buffers keep their capacity from round to round, so
// nothing is allocated per point. A point whose calculation raises an error
// ends the run after the records before it, with one line on standard error
// naming its frequency and the error.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "calc/error_places.h"
#include "calc/point_figures.h"
#include "cli/program.h"
#include "cli/sweep.h"
#include "machine/machine_format.h"
#include "platform/descriptor_write.h"
#include "platform/terminal.h"
#include "text/decimal_text.h"

namespace kelvo::cli {
namespace {

constexpr std::int64_t chunk_points = 2048;
constexpr unsigned max_workers = 8;

machine::Format machine_format(OutputFormat format) {
  switch (format) {
    case OutputFormat::tsv: return machine::Format::tsv;
    case OutputFormat::json: return machine::Format::json;
    default: return machine::Format::csv;
  }
}

machine::Layout machine_layout(const RunRequest& request) {
  machine::Layout layout{.format = machine_format(request.format),
                         .with_report = request.noise.has_value(),
                         .receiver = std::nullopt};
  if (request.receiver_nf_db) {
    layout.receiver = machine::Receiver{
        .noise_figure_db = static_cast<double>(request.receiver_nf_db->value),
        .snr_db = request.snr_db ? static_cast<double>(request.snr_db->value) : default_snr_db};
  }
  return layout;
}

// The records of points [first, last), up to the first that fails.
struct Chunk {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::string text;
  std::optional<PointFailure> failure;
};

struct MachineJob {
  const RunRequest& request;
  machine::Layout layout;
  StartSettings settings;
};

void compute_chunk(const MachineJob& job, Chunk& chunk) {
  chunk.text.clear();
  chunk.failure = compute_points(job.request, job.settings, chunk.first, chunk.last,
                                 [&](const SweepPoint& point) {
                                   machine::append_record(chunk.text, job.layout, point);
                                 });
}

ProgramResult output_failed(int error) {
  write_error_line(std::string("kelvo: cannot write the output: ") + std::strerror(error));
  return {1, false};
}

}  // namespace

std::string point_failure_line(const PointFailure& failure) {
  char digits[text::decimal_room];
  char* end = text::write_shortest(std::begin(digits), std::end(digits), static_cast<double>(failure.frequency_mhz));
  return "kelvo: at " + std::string(digits, end) + " MHz: " + describe_run_error(failure.error);
}

Extended sweep_frequency(const SweepRange& range, std::int64_t index) {
  if (index <= 0) return range.from_mhz;
  if (index >= range.points - 1) return range.to_mhz;
  const Extended low = std::log10(range.from_mhz);
  const Extended high = std::log10(range.to_mhz);
  const Extended step = (high - low) / static_cast<Extended>(range.points - 1);
  return std::pow(10.0L, low + step * static_cast<Extended>(index));
}

ProgramResult run_machine(const RunRequest& request) {
  const MachineJob job{request, machine_layout(request), read_start_settings()};
  const std::int64_t points = request.sweep ? request.sweep->points : 1;
  const std::int64_t chunks_needed = (points + chunk_points - 1) / chunk_points;
  const auto workers = static_cast<std::size_t>(std::clamp<std::int64_t>(
      std::min<std::int64_t>(std::thread::hardware_concurrency(), max_workers), 1, chunks_needed));
  std::vector<Chunk> chunks(workers);
  const std::size_t chunk_room = static_cast<std::size_t>(chunk_points) * machine::record_capacity(job.layout);
  for (Chunk& chunk : chunks) chunk.text.reserve(chunk_room);

  // A reader that went away is an output that could not be written (status 1
  // and its line), as on the screen run, not a death by SIGPIPE.
  platform::ignore_broken_pipe();
  std::string header;
  machine::append_header(header, job.layout);
  // Each text is one write, the header and then every chunk.
  if (const int error = platform::write_fully(platform::standard_output, header); error != 0)
    return output_failed(error);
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
      if (const int error = platform::write_fully(platform::standard_output, chunk.text); error != 0)
        return output_failed(error);
      if (chunk.failure) {
        write_error_line(point_failure_line(*chunk.failure));
        return {1, false};
      }
    }
  }
  return {0, false};
}

}  // namespace kelvo::cli
