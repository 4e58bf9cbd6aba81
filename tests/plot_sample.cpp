// Writes a sample noise chart for a look at the picture: the five environments
// over 0.3-1000 MHz from the model's straight lines c - d*log10(f), worked in
// double, with the decile bands of the man-made environments, the density
// -170 dBW/Hz (34 dB above kT0) and a receiver noise figure (10 dB unless
// given) with each curve's crossover, a step at the band split from both
// lines' values at 200 MHz.
//
// Usage: plot_sample FILE.svg [POINTS [FROM_MHZ TO_MHZ [NF_DB [DENSITY_DBW_HZ]]]]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/file_output.h"
#include "plot/noise_chart.h"
#include "receiver/receiver_figures.h"

namespace {

struct Line {
  double c, d;
};

struct Environment {
  const char* name;
  Line low, high;  // up to 200 MHz, above
  double inside_from_mhz, inside_to_mhz;
};

constexpr Environment environments[] = {
    {"Business", {76.8, 27.7}, {49.2, 15.8}, 0.3, 1000},
    {"Residential", {72.5, 27.7}, {45.2, 15.8}, 0.3, 1000},
    {"Rural", {67.2, 27.7}, {39.3, 15.8}, 0.3, 1000},
    {"Quiet rural", {53.6, 28.6}, {26.0, 16.3}, 0.3, 30},
    {"Galactic", {52.0, 23.0}, {52.0, 23.0}, 10, 1000},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc == 4 || argc > 7) {
    std::fprintf(stderr, "usage: plot_sample FILE.svg [POINTS [FROM_MHZ TO_MHZ [NF_DB [DENSITY_DBW_HZ]]]]\n");
    return 2;
  }
  const int points = argc >= 3 ? std::atoi(argv[2]) : 141;
  const double from_mhz = argc >= 5 ? std::atof(argv[3]) : 0.3;
  const double to_mhz = argc >= 5 ? std::atof(argv[4]) : 1000;
  const double nf_db = argc >= 6 ? std::atof(argv[5]) : 10;
  const double density_dbw_hz = argc >= 7 ? std::atof(argv[6]) : -170;
  if (points < 2 || points > 100000 || !(from_mhz > 0) || !(to_mhz > 0)) {
    std::fprintf(stderr, "plot_sample: POINTS must be 2 to 100000, the frequencies above 0\n");
    return 2;
  }
  kelvo::NoiseChart chart;
  chart.bandwidth_khz = 10;
  const double from = std::log10(from_mhz), to = std::log10(to_mhz);
  for (int i = 0; i < points; ++i)
    chart.frequencies_mhz.push_back(std::pow(10.0, from + (to - from) * i / (points - 1)));
  for (int row = 1; row <= 5; ++row) {
    const Environment& e = environments[row - 1];
    kelvo::ChartCurve curve{e.name, {}, e.inside_from_mhz, e.inside_to_mhz, std::nullopt,
                            static_cast<std::size_t>(row - 1),
                            kelvo::ChartSplitValues{e.low.c - e.low.d * std::log10(200.0),
                                                    e.high.c - e.high.d * std::log10(200.0)},
                            std::nullopt, false};
    for (const double f : chart.frequencies_mhz) {
      const Line& line = f > 200 ? e.high : e.low;
      curve.noise_factor_db.push_back(line.c - line.d * std::log10(f));
    }
    if (row <= 3) {
      const auto spread = kelvo::decile_spread(row);
      curve.decile_band = kelvo::ChartBand{spread->upper_db, spread->lower_db};
    }
    chart.curves.push_back(std::move(curve));
  }
  chart.marked_frequencies_mhz = {0.3, 10, 30, 200, 250, 1000};
  chart.density_line =
      kelvo::ChartLine{density_dbw_hz + 204, "Noise " + std::to_string(static_cast<int>(density_dbw_hz)) +
                                                 " dBW/Hz: Fa " + std::to_string(static_cast<int>(density_dbw_hz + 204)) + " dB",
                       std::to_string(static_cast<int>(density_dbw_hz + 40)) + " dBW in 10 kHz"};
  chart.receiver = kelvo::ChartReceiver{nf_db, kelvo::receiver_own_noise_db(nf_db), ""};
  // Each curve's crossover from its straight lines: the low band's up to
  // 200 MHz, the high band's above, or the step where it jumps across.
  if (const auto level = chart.receiver->own_noise_db) {
    for (std::size_t k = 0; k < chart.curves.size(); ++k) {
      const Environment& e = environments[k];
      const double low = std::pow(10.0, (e.low.c - *level) / e.low.d);
      const double high = std::pow(10.0, (e.high.c - *level) / e.high.d);
      kelvo::ChartCurve& curve = chart.curves[k];
      if (low >= 0.3 && low <= 200) curve.crossover_mhz = low;
      else if (high > 200 && high <= 1000) curve.crossover_mhz = high;
      else if ((curve.at_split->below_db - *level) * (curve.at_split->above_db - *level) < 0) {
        curve.crossover_mhz = 200;
        curve.crossover_at_step = true;
      }
    }
  }

  const std::string path = argv[1];
  const kelvo::platform::FileOutputStatus status =
      kelvo::platform::write_file_atomically(path, kelvo::noise_chart_svg(chart));
  if (!status.ok()) {
    std::fprintf(stderr, "plot_sample: %s\n", kelvo::platform::file_output_message(path, status).c_str());
    return 1;
  }
  return 0;
}
