// The frequencies of a sweep, and the points of a request computed one after
// the other: the one loop that both the machine formats and the chart take
// their values from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "calc/point_figures.h"
#include "cli/run_request.h"
#include "runtime/arithmetic.h"

namespace kelvo::cli {

// Point index (0 .. points - 1) of the range: evenly spaced in log10
// frequency, the first and the last exactly the range's ends.
Extended sweep_frequency(const SweepRange& range, std::int64_t index);

// Point index of the request: of its sweep, or its one frequency.
inline Extended point_frequency(const RunRequest& request, std::int64_t index) {
  return request.sweep ? sweep_frequency(*request.sweep, index) : request.frequency->value;
}

// The point that raised an error, by its frequency as entered.
struct PointFailure {
  Extended frequency_mhz = 0;
  RunError error{};
};

// "kelvo: at F MHz: " and the error in plain words, for standard error.
std::string point_failure_line(const PointFailure& failure);

// Computes points [first, last) of the request (which has a bandwidth) on a
// run of its own, handing each to on_point, and stops at the first that
// raises an error. The calling thread's arithmetic unit is reset at the end,
// so workers may call this concurrently.
template <typename OnPoint>
std::optional<PointFailure> compute_points(const RunRequest& request, const StartSettings& settings,
                                           std::int64_t first, std::int64_t last, OnPoint&& on_point) {
  CalculatorRun run = open_computing_run(settings);
  PointEntries entries{.frequency_mhz = 0,
                       .bandwidth_khz = request.bandwidth->value,
                       .noise_dbw_hz = std::nullopt};
  if (request.noise) entries.noise_dbw_hz = request.noise->value;
  std::optional<PointFailure> failure;
  for (std::int64_t i = first; i < last; ++i) {
    entries.frequency_mhz = point_frequency(request, i);
    try {
      on_point(compute_point(run, entries));
    } catch (const RunError& error) {
      failure = PointFailure{entries.frequency_mhz, error};
      break;
    }
  }
  reset_arithmetic_unit();
  return failure;
}

}  // namespace kelvo::cli
