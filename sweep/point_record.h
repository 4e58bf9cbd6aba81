// A sweep point's whole record, and the loop that computes the points of a
// frequency grid: the calculator's figures for the entries at each frequency,
// and from them, once, each environment's deciles and, with a receiver, its
// receiver figures. The machine formats and the chart both read these
// records and compute nothing of their own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "calc/point_figures.h"
#include "receiver/receiver_figures.h"
#include "runtime/arithmetic.h"
#include "sweep/frequencies.h"

namespace kelvo::sweep {

// The receiving system whose figures the records carry.
struct Receiver {
  double noise_figure_db = 0;      // >= 0
  double snr_db = default_snr_db;  // for the signal figures
};

// What every point of a run shares besides its frequency. The losses go
// with a receiver or a degradation limit; the system noise temperature with
// a receiver.
struct Entries {
  Extended bandwidth_khz{};
  std::optional<Extended> noise_dbw_hz;  // with it, the report's figures
  std::optional<Receiver> receiver;
  Losses losses{};
  bool with_temperature = false;
  std::optional<double> max_degradation_db;  // with it, the largest receiver NF
};

// Worked in double from the noise factor rounded to a double and the
// bandwidth as the Single stored, as the machine formats write them.
struct EnvironmentRecord {
  DecileFigures deciles;
  std::optional<ReceiverFigures> receiver;  // with a receiver
  std::optional<double> max_receiver_nf_db;  // with a degradation limit, where a receiver can meet it
};

struct PointRecord {
  PointFigures figures;
  std::array<EnvironmentRecord, environment_rows> environments;  // rows 1..5 in order
};

// The record of the calculator's figures for a point.
PointRecord point_record(const PointFigures& figures, const Entries& entries);
PointRecord point_record(const PointFigures& figures, const std::optional<Receiver>& receiver);

// The point that raised an error, by its frequency as entered.
struct PointFailure {
  Extended frequency_mhz{};
  RunError error{};
};

// "kelvo: at F MHz: " and the error in plain words, for standard error.
std::string point_failure_line(const PointFailure& failure);

// A sweep point's figures, on the fast path where it is clean: computed with
// the flags checked once at its end, from the constants where there are
// some, and computed again on the exact path, which records each step, when
// any flag or error shows. Every point of a sweep goes through here and
// nothing else; the dialogue keeps the exact path.
PointFigures checked_point(CalculatorRun& run, const PointEntries& entries,
                           const std::optional<PointConstants>& constants = std::nullopt);

// Computes points [first, last) of the grid on a run of its own, handing each
// record to on_record, and stops at the first that raises an error. The
// calling thread's arithmetic unit is reset at the end, so workers may call
// this concurrently.
template <typename OnRecord>
std::optional<PointFailure> compute_records(const FrequencyGrid& grid, const Entries& entries,
                                            const StartSettings& settings, std::int64_t first,
                                            std::int64_t last, OnRecord&& on_record) {
  CalculatorRun run = open_computing_run(settings);
  PointEntries point{.frequency_mhz = {}, .bandwidth_khz = entries.bandwidth_khz, .noise_dbw_hz = entries.noise_dbw_hz};
  const std::optional<PointConstants> constants = point_constants(run, point);
  std::optional<PointFailure> failure;
  for (std::int64_t i = first; i < last; ++i) {
    point.frequency_mhz = grid_frequency(grid, i);
    try {
      on_record(point_record(checked_point(run, point, constants), entries));
    } catch (const RunError& error) {
      failure = PointFailure{point.frequency_mhz, error};
      break;
    }
  }
  reset_arithmetic_unit();
  return failure;
}

}  // namespace kelvo::sweep
