// The table format: its layout on two real records (the whole block, and a
// choice of environments with a noiseless receiver), the rounding of its
// numbers, and lines within 80 columns even for the widest figures.
#include "machine/table_format.h"
#include "tests/point_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace kelvo::machine {
namespace {

// Puts the entries through a fresh calculator run, so the figures in the two literal blocks below
// come from the real computation: a change there fails these tests just as a change of the layout
// does. An empty noise is for a layout without the report.
sweep::PointRecord computed(Written frequency_mhz, Written bandwidth_khz, std::optional<Written> noise,
                            const sweep::Receiver& receiver) {
  CalculatorRun run = open_computing_run({});
  return sweep::point_record(compute_point(run, entries(frequency_mhz, bandwidth_khz, noise)), receiver);
}

// The header goes in front of the record in the same string, so a table header that stopped being
// empty would show as extra text at the start of the comparison.
std::string block(const Layout& layout, const sweep::PointRecord& record) {
  std::string text;
  append_header(text, layout);  // none: each block stands alone
  append_record(text, layout, record);
  return text;
}

TEST(TableFormat, WholeBlock) {
  const sweep::Receiver receiver{.noise_figure_db = 6, .snr_db = 12};
  // The receiver is given twice, here and to the record's computation; both must be the same one,
  // or the block would mix two receivers.
  const Layout layout{.format = Format::table, .with_report = true, .with_receiver = true,
                      .environments = sweep::all_environments, .receiver = receiver, .with_temperature = false,
                      .with_max_receiver_nf = false, .losses = {}, .max_degradation_db = 0};
  // The rows can be checked by hand. A bandwidth of 2400 Hz is 33.8 dB, so Business has -159.1 +
  // 33.8 = -125.3 dBW of noise, and the signal lies the S/N of 12 dB above the floor, at -113.3
  // dBW or, 30 higher, -83.3 dBm. Noise factors add as ratios, not in dB: 6 dB is 3.98, less 1
  // gives 2.98 or 4.7 dB, which lifts only the quiet rural F visibly, from 20.6 to 20.8. Each cell
  // is rounded on its own, so differences of printed cells can be 0.1 off.
  EXPECT_EQ(block(layout, computed(typed("14.2"), typed("2.4"), -160, receiver)), R"(14.2 MHz, bandwidth 2.4 kHz
               Density    Noise       Fa   Fa 10%   Fa 90%   Stated
Environment     dBW/Hz      dBW       dB       dB       dB    range
Business        -159.1   -125.3     44.9     55.9     38.2   inside
Residential     -163.4   -129.6     40.6     51.2     35.3   inside
Rural           -168.7   -134.9     35.3     44.5     30.7   inside
Quiet rural     -183.4   -149.6     20.6        -        -   inside
Galactic        -178.5   -144.7     25.5     27.5     23.5   inside

Receiver NF 6 dB (its own noise 4.7 dB above kT0), S/N 12 dB
                     F   Margin Degradation    Floor    Floor   Signal   Signal
Environment         dB       dB          dB      dBW      dBm      dBW      dBm
Business          44.9     40.1         0.0   -125.3    -95.3   -113.3    -83.3
Residential       40.6     35.8         0.0   -129.6    -99.6   -117.6    -87.6
Rural             35.3     30.5         0.0   -134.9   -104.9   -122.9    -92.9
Quiet rural       20.8     15.9         0.1   -149.4   -119.4   -137.4   -107.4
Galactic          25.5     20.8         0.0   -144.7   -114.7   -132.7   -102.7

For the noise density -160.0 dBW/Hz (50-ohm input, isotropic antenna)
  Fa                        44.0 dB
  Bandwidth                 33.8 dB
  Noise power             -126.2 dBW        -96.2 dBm
  Noise voltage             3.46 µV
  Signal for 10 dB S/N      11.0 µV
  Field strength            1.60 µV/m         4.1 dBµV/m
  Power density         6.77e-12 mW/m²     -111.7 dBm/m²

)");
}

// Only the chosen environments; at NF 0 dB the receiver has no noise of its
// own, so no margin, and F is the site's Fa.
TEST(TableFormat, ChosenEnvironmentsAndANoiselessReceiver) {
  sweep::EnvironmentSet chosen{};
  // The indices follow the row order of the whole block: 2, 3 and 4 are Rural, Quiet rural and
  // Galactic.
  chosen[2] = chosen[3] = chosen[4] = true;
  const sweep::Receiver receiver{.noise_figure_db = 0, .snr_db = 10};
  const Layout layout{.format = Format::table, .with_report = false, .with_receiver = true,
                      .environments = chosen, .receiver = receiver, .with_temperature = false,
                      .with_max_receiver_nf = false, .losses = {}, .max_degradation_db = 0};
  // 10 kHz adds 40 dB to each density, so Rural goes from -202.6 to -162.6. A row outside the
  // stated range still prints its figures, and a negative Fa is an ordinary value, unlike the "-"
  // of a figure that does not exist.
  EXPECT_EQ(block(layout, computed(250, 10, std::nullopt, receiver)), R"(250 MHz, bandwidth 10 kHz
               Density    Noise       Fa   Fa 10%   Fa 90%   Stated
Environment     dBW/Hz      dBW       dB       dB       dB    range
Rural           -202.6   -162.6      1.4     10.6     -3.2   inside
Quiet rural     -217.1   -177.1    -13.1        -        -  outside
Galactic        -207.2   -167.2     -3.2     -1.2     -5.2   inside

Receiver NF 0 dB (no noise of its own), S/N 10 dB
                     F   Margin Degradation    Floor    Floor   Signal   Signal
Environment         dB       dB          dB      dBW      dBm      dBW      dBm
Rural              1.4        -         0.0   -162.6   -132.6   -152.6   -122.6
Quiet rural      -13.1        -         0.0   -177.1   -147.1   -167.1   -137.1
Galactic          -3.2        -         0.0   -167.2   -137.2   -157.2   -127.2

)");
}

TEST(TableFormat, NumbersRoundedToWhatTheyMean) {
  struct Row {
    double x;
    const char* tenths;
    const char* significant;
  };
  // The rows sit on both sides of each switch of form. Three significant digits are plain from
  // 0.001 up to below a million, judged after rounding: 0.0009996 becomes 0.00100 and stays plain,
  // while 999500 rounds up to a million and takes an exponent. Tenths keep plain digits for small
  // values, even when nothing but 0.0 is left, and take an exponent only for huge ones.
  const Row rows[] = {
      {0, "0.0", "0"},
      {-0.04, "0.0", "-0.0400"},  // no "-0.0"
      {-0.05, "-0.1", "-0.0500"},
      {-156.44999, "-156.4", "-156"},
      {9.996, "10.0", "10.0"},  // the carry moves the point
      {0.0009996, "0.0", "0.00100"},
      {0.00099949, "0.0", "9.99e-04"},
      {123456, "123456.0", "123000"},
      {999500, "999500.0", "1.00e+06"},
      {3.4641016, "3.5", "3.46"},
      {6.7734e-12, "0.0", "6.77e-12"},
      {-2.5e30, "-2.50e+30", "-2.50e+30"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    EXPECT_EQ(tenths_text(row.x), row.tenths);
    EXPECT_EQ(significant_text(row.x), row.significant);
  }
}

std::size_t widest_line(const std::string& text) {
  std::size_t widest = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::size_t columns = 0;
    // Counts UTF-8 characters, not bytes, by passing over continuation bytes (10xxxxxx). The µ of
    // "µV" is C2 B5: C2 counts, B5 does not, so it takes one column.
    for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    widest = std::max(widest, columns);
  }
  return widest;
}

// The braces fill the fields by position, so a field added or moved in either struct has to be
// followed here; a swap of two fields of the same type would go unnoticed.
PointFigures figures_all(Single single, Extended extended) {
  PointFigures point;
  point.frequency_mhz = point.bandwidth_khz = single;
  for (EnvironmentFigures& e : point.environments) e = {single, single, extended, false};
  point.report = ReportFigures{single, single, single, single, single, single, extended,
                               single, single, single, single};
  return point;
}

// Figures of 5 digits before the point (a receiver of 12345.6 dB, a density
// of -12345.6 dBW/Hz) keep every line within 80 columns; the widest numbers
// there are keep a block within its capacity, each cell still apart from the
// next.
TEST(TableFormat, WideFiguresStayWithinTheLinesAndCapacity) {
  const sweep::Receiver wide_receiver{.noise_figure_db = 1234.56, .snr_db = -1234.56};
  const Layout wide{.format = Format::table, .with_report = true, .with_receiver = true,
                    .environments = sweep::all_environments, .receiver = wide_receiver, .with_temperature = false,
                      .with_max_receiver_nf = false, .losses = {}, .max_degradation_db = 0};
  const std::string text = block(wide, sweep::point_record(figures_all(-12345.6f, ext(-12345.6L)), wide_receiver));
  EXPECT_LE(widest_line(text), 80u) << text;

  // Chosen for the length of their text, not their size: the S/N needs 17 digits, a sign and a
  // three-digit exponent, 24 characters in all. Such a block is held to the capacity only, not to
  // the 80 columns.
  const sweep::Receiver widest_receiver{.noise_figure_db = 1.2345678901234567e-300,
                                        .snr_db = -2.2250738585072014e-308};
  const Layout widest{.format = Format::table, .with_report = true, .with_receiver = true,
                      .environments = sweep::all_environments, .receiver = widest_receiver, .with_temperature = false,
                      .with_max_receiver_nf = false, .losses = {}, .max_degradation_db = 0};
  const std::string longest =
      block(widest, sweep::point_record(figures_all(-1.17549435e-38f, ext(-999999999.9L)), widest_receiver));
  // The capacity is in bytes, so here a µ counts as two, unlike in widest_line.
  EXPECT_LE(longest.size(), record_capacity(widest));
  // The longest cells end in 9 and start with a minus, so two that touched would read
  // "-999999999.9-999999999.9" and contain "9-".
  EXPECT_EQ(longest.find("9-"), std::string::npos) << longest;
}

}  // namespace
}  // namespace kelvo::machine
