// The table's blocks: cells right-aligned to their column's width, counted in
// characters as a terminal shows them (the units carry "µ" and "²", two bytes
// each in UTF-8, one column each).
#include "machine/table_format.h"
#include "runtime/arithmetic.h"

#include <charconv>  // from_chars
#include <cmath>
#include <optional>
#include <string_view>

#include "sweep/environments.h"
#include "text/decimal_text.h"

namespace kelvo::machine {
namespace {

// Turns one sweep record into a block of text. append_table_record writes the title line, then
// calls one function per section as the layout's flags ask; each optional section opens with its
// own line break, so one left out leaves no gap. Figures become strings through tenths_text,
// significant_text and their helpers, and append_left and append_right pad them to the widths in
// the column tables. No state is kept between calls, since the text goes straight onto the
// caller's string. table_record_capacity counts the same sections in lines, so a section that
// gains a line must be counted there too.
constexpr std::size_t name_width = 13;  // "Quiet rural" and room
// Every cell's text is at most 12 characters (tenths_text's widest is
// "-999999999.9"), so no line exceeds this.
constexpr std::size_t max_line_bytes = 160;

using Writer = char* (*)(char*, char*, double, int);

// Callers keep the fixed form's values below 1e9, so every text fits.
std::string number_text(Writer write, double x, int precision) {
  char text[64];
  // The writer returns the end of what it wrote and the string is built from that range, so no
  // terminating zero is needed.
  return std::string(text, write(std::begin(text), std::end(text), x, precision));
}

// Used by significant_text for infinities and NaN, which have no digits and exponent to take
// apart.
std::string shortest_text(double x) {
  char text[text::decimal_room];
  return std::string(text, text::write_shortest(std::begin(text), std::end(text), x));
}

std::size_t columns_of(std::string_view text) {
  std::size_t n = 0;
  // A byte of the form 10xxxxxx continues a UTF-8 character and is not counted: "µV/m" is 5 bytes
  // but 4 columns.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// A cell after the first: at least one space before it, however wide.
void append_right(std::string& out, std::string_view text, std::size_t width) {
  // used is the text plus its one obligatory space. At width 9, "-156.4" has used 7 and gets 9 - 7
  // + 1 = 3 spaces; a 10-character text gets 1 and pushes the rest of the line right instead of
  // running into the cell before it.
  const std::size_t used = columns_of(text) + 1;
  out.append(used < width ? width - used + 1 : 1, ' ');
  out += text;
}

// A text that fills its width gets no space after it, so what follows must bring its own, as
// append_right does. The label "Signal for 10 dB S/N" takes all 20 of its columns and relies on
// this.
void append_left(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  const std::size_t used = columns_of(text);
  if (used < width) out.append(width - used, ' ');
}

// Tests whether there is a value, not whether it is zero: 0 dB shows as "0.0" and only a missing
// figure as "-".
std::string decibels(std::optional<double> x) { return x ? tenths_text(*x) : "-"; }

// width is in terminal columns, not bytes, and includes the space that parts the cell from the one
// before.
struct TableColumn {
  std::string_view name;
  std::string_view unit;
  std::size_t width;
};

// Each column's width takes a figure of 5 digits before the point
// ("-12345.6") and a space, so that lines stay within 80 columns.
constexpr TableColumn environment_columns[] = {
    {"Density", "dBW/Hz", 9}, {"Noise", "dBW", 9},  {"Fa", "dB", 9},
    {"Fa 10%", "dB", 9},      {"Fa 90%", "dB", 9}, {"Stated", "range", 9},
};

// With the name column these make lines of 13 + 6 * 9 + 12 = 79 characters, so there is one column
// left before 80.
constexpr TableColumn receiver_columns[] = {
    {"F", "dB", 9},      {"Margin", "dB", 9},  {"Degradation", "dB", 12}, {"Floor", "dBW", 9},
    {"Floor", "dBm", 9}, {"Signal", "dBW", 9}, {"Signal", "dBm", 9},
};

// The two heading lines: names, then "Environment" and the units.
template <std::size_t n>
void append_headings(std::string& out, const TableColumn (&columns)[n]) {
  out.append(name_width, ' ');
  for (const TableColumn& column : columns) append_right(out, column.name, column.width);
  out += '\n';
  append_left(out, "Environment", name_width);
  for (const TableColumn& column : columns) append_right(out, column.unit, column.width);
  out += '\n';
}

// One environment's line: its title, then the cells in the columns' widths.
template <std::size_t n>
void append_row(std::string& out, std::string_view title, const TableColumn (&columns)[n],
                const std::string (&cells)[n]) {
  append_left(out, title, name_width);
  // Cells and columns are paired by index. Both arrays share n, so a missing cell does not
  // compile, but two cells in the wrong order do.
  for (std::size_t i = 0; i < n; ++i) append_right(out, cells[i], columns[i].width);
  out += '\n';
}

template <typename Row>
void for_each_chosen(const Layout& layout, Row row) {
  // e is the index in the full environment list, not a count of the chosen ones, because the
  // record's arrays are indexed that way.
  for (std::size_t e = 0; e < sweep::environments.size(); ++e)
    if (layout.environments[e]) row(e, sweep::environments[e].title);
}

void append_environments(std::string& out, const Layout& layout, const sweep::PointRecord& record) {
  append_headings(out, environment_columns);
  for_each_chosen(layout, [&](std::size_t e, std::string_view title) {
    const EnvironmentFigures& figures = record.figures.environments[e];
    const DecileFigures& deciles = record.environments[e].deciles;
    // The order must follow environment_columns.
    const std::string cells[] = {tenths_text(figures.density_dbw_hz), tenths_text(figures.noise_dbw),
                                 tenths_text(extended_to_double(figures.noise_factor_db)),
                                 decibels(deciles.upper_noise_factor_db), decibels(deciles.lower_noise_factor_db),
                                 figures.in_range ? "inside" : "outside"};
    append_row(out, title, environment_columns, cells);
  });
}

constexpr TableColumn system_columns[] = {{"T system", "K", 12}, {"Max NF", "dB", 9}};

std::string general_text(double x) { return number_text(text::write_general, x, 6); }

// A line for each loss there is, "  antenna circuit 3 dB at 290 K".
std::string loss_lines(const Losses& l) {
  // A loss of 0 dB is left out together with its temperature. The text always ends in a line
  // break, so callers can append straight after it.
  std::string text;
  if (l.antenna_loss_db != 0)
    text += "  antenna circuit " + general_text(l.antenna_loss_db) + " dB at " + general_text(l.antenna_temperature_k) +
            " K\n";
  if (l.line_loss_db != 0)
    text += "  line " + general_text(l.line_loss_db) + " dB at " + general_text(l.line_temperature_k) + " K\n";
  return text.empty() ? "  none\n" : text;
}

void append_receiver(std::string& out, const Layout& layout, const sweep::PointRecord& record) {
  const double nf_db = layout.receiver.noise_figure_db;
  if (layout.with_temperature) {
    // This noise takes in the losses as well as the receiver, where the other branch gives the
    // receiver's alone. It comes in two parts, hi and lo, which are summed to one double before
    // rounding to tenths.
    const std::optional<dd::DoubleDouble> own = system_own_noise_db(nf_db, layout.losses);
    out += "\nReceiver NF " + general_text(nf_db) + " dB, S/N " + general_text(layout.receiver.snr_db) +
           " dB, behind the losses\n" + loss_lines(layout.losses) +
           (own ? "  the system's own noise " + tenths_text(dd::rounded_sum({own->hi, own->lo})) + " dB above kT0\n"
                : std::string("  the system adds no noise of its own\n"));
  } else {
  const std::optional<double> own_db = receiver_own_noise_db(nf_db);
  out += "\nReceiver NF " + number_text(text::write_general, nf_db, 6) + " dB (" +
         (own_db ? "its own noise " + tenths_text(*own_db) + " dB above kT0" : std::string("no noise of its own")) +
         "), S/N " + number_text(text::write_general, layout.receiver.snr_db, 6) + " dB\n";
  }
  append_headings(out, receiver_columns);
  for_each_chosen(layout, [&](std::size_t e, std::string_view title) {
    const std::optional<ReceiverFigures>& r = record.environments[e].receiver;
    // Returns from the lambda only: this environment's row is dropped and the others are still
    // written.
    if (!r) return;  // a record without receiver figures under such a layout: a caller error
    const std::string cells[] = {tenths_text(r->operating_noise_factor_db), decibels(r->margin_db),
                                 tenths_text(r->receiver_degradation_db),   tenths_text(r->noise_floor_dbw),
                                 tenths_text(r->noise_floor_dbm),           tenths_text(r->signal_dbw),
                                 tenths_text(r->signal_dbm)};
    append_row(out, title, receiver_columns, cells);
  });
}

// The system noise temperature and the largest receiver noise figure, those
// the layout has.
void append_system(std::string& out, const Layout& layout, const sweep::PointRecord& record) {
  // The same condition append_table_record tests, so a layout with the temperature flag but no
  // receiver gets no temperature column.
  const bool temperature = layout.with_receiver && layout.with_temperature;
  out += "\nSystem";
  if (layout.with_max_receiver_nf)
    out += ", the floor raised by at most " + general_text(layout.max_degradation_db) + " dB by all but the site";
  out += '\n';
  // Without a receiver append_receiver has not run, so the losses have not been listed above.
  if (!layout.with_receiver) out += "Losses\n" + loss_lines(layout.losses);
  // append_headings writes a whole column array; here either column may be absent, so headings and
  // rows are put together cell by cell under the same two conditions, which must stay alike for
  // the columns to line up.
  out.append(name_width, ' ');
  if (temperature) append_right(out, system_columns[0].name, system_columns[0].width);
  if (layout.with_max_receiver_nf) append_right(out, system_columns[1].name, system_columns[1].width);
  out += '\n';
  append_left(out, "Environment", name_width);
  if (temperature) append_right(out, system_columns[0].unit, system_columns[0].width);
  if (layout.with_max_receiver_nf) append_right(out, system_columns[1].unit, system_columns[1].width);
  out += '\n';
  for_each_chosen(layout, [&](std::size_t e, std::string_view title) {
    const sweep::EnvironmentRecord& r = record.environments[e];
    append_left(out, title, name_width);
    if (temperature)
      append_right(out, r.receiver ? decibels(r.receiver->system_noise_temperature_k) : "-", system_columns[0].width);
    if (layout.with_max_receiver_nf) append_right(out, decibels(r.max_receiver_nf_db), system_columns[1].width);
    out += '\n';
  });
}

// A report line: its label, one or two values with their units.
void append_figure(std::string& out, std::string_view label, const std::string& value, std::string_view unit,
                   const std::string& second = {}, std::string_view second_unit = {}) {
  out += "  ";
  append_left(out, label, 20);
  append_right(out, value, 10);
  out += ' ';
  // An empty second value selects the one-value form. With two, the first unit is padded to 7
  // columns so that the second values line up between report lines.
  if (!second.empty()) {
    append_left(out, unit, 7);
    append_right(out, second, 9);
    out += ' ';
    out += second_unit;
  } else {
    out += unit;
  }
  out += '\n';
}

void append_report(std::string& out, const ReportFigures& f) {
  out += "\nFor the noise density " + tenths_text(f.noise_dbw_hz) + " dBW/Hz (50-ohm input, isotropic antenna)\n";
  append_figure(out, "Fa", tenths_text(f.noise_factor_db), "dB");
  append_figure(out, "Bandwidth", tenths_text(f.bandwidth_db), "dB");
  append_figure(out, "Noise power", tenths_text(f.noise_power_dbw), "dBW", tenths_text(f.noise_power_dbm), "dBm");
  append_figure(out, "Noise voltage", significant_text(f.noise_microvolts), "µV");
  append_figure(out, "Signal for 10 dB S/N", significant_text(extended_to_double(f.signal_microvolts)), "µV");
  append_figure(out, "Field strength", significant_text(f.field_uv_per_m), "µV/m", tenths_text(f.field_dbu),
                "dBµV/m");
  append_figure(out, "Power density", significant_text(f.power_density_mw_m2), "mW/m²",
                tenths_text(f.power_density_dbm_m2), "dBm/m²");
}

std::size_t chosen_count(const Layout& layout) {
  std::size_t n = 0;
  for (const bool chosen : layout.environments) n += chosen ? 1 : 0;
  return n;
}

}  // namespace

std::string tenths_text(double x) {
  // Written as a negated comparison so that NaN, which compares false, also goes to
  // significant_text along with infinities and large magnitudes.
  if (!(std::fabs(x) < 1e9)) return significant_text(x);
  std::string text = number_text(text::write_fixed, x, 1);
  // A small negative such as -0.04 rounds to "-0.0"; the sign is dropped after rounding, when the
  // result is known.
  if (text == "-0.0") text = "0.0";
  return text;
}

std::string significant_text(double x) {
  // Also catches negative zero, which compares equal to 0.
  if (x == 0) return "0";
  if (!std::isfinite(x)) return shortest_text(x);
  // d.dde±N, rounded once; the digits and the exponent after the rounding's
  // carry place the point.
  const std::string e_form = number_text(text::write_scientific, x, 2);
  const bool negative = e_form[0] == '-';
  const std::string_view mantissa(e_form.data() + (negative ? 1 : 0), 4);
  // Index 1 of the mantissa is the point, so "1.23" gives "123".
  const std::string digits{mantissa[0], mantissa[2], mantissa[3]};
  int exponent = 0;
  const char* e = e_form.data() + e_form.find('e') + 1;
  // from_chars accepts a minus sign but not a plus, so a plus is stepped over.
  std::from_chars(e + (*e == '+' ? 1 : 0), e_form.data() + e_form.size(), exponent);
  // The exponent is the one after rounding: 999.6 becomes 1.00 with exponent 3 and prints as
  // "1000".
  if (exponent < -3 || exponent > 5) return e_form;
  std::string text = negative ? "-" : "";
  if (exponent < 0) {
    // For 0.00123 the exponent is -3, which puts 2 zeros between the point and "123".
    text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (exponent < 2) {
    // For 12.3 the exponent is 1, so 2 digits go before the point and "3" after it.
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    text += digits.substr(0, whole) + "." + digits.substr(whole);
  } else {
    // All three digits are whole here and zeros fill up the rest: exponent 5 adds 3, giving
    // "123000".
    text += digits + std::string(static_cast<std::size_t>(exponent - 2), '0');
  }
  return text;
}

std::size_t table_record_capacity(const Layout& layout) {
  const std::size_t environments = chosen_count(layout);
  // An upper bound, not the exact size: two environments with a receiver and nothing else count (4
  // + 2) + (4 + 2) = 12 lines, or 1920 bytes.
  std::size_t lines = 4 + environments;  // title, headings, rows, blank line
  if (layout.with_receiver) lines += 4 + environments;  // a blank line, its heading, headings, rows
  if (layout.with_temperature || layout.with_max_receiver_nf) lines += 9 + environments;
  if (layout.with_report) lines += 9;                   // a blank line, the density, its figures
  return lines * max_line_bytes;
}

void append_table_record(std::string& out, const Layout& layout, const sweep::PointRecord& record) {
  out += number_text(text::write_general, record.figures.frequency_mhz, 6) + " MHz, bandwidth " +
         number_text(text::write_general, record.figures.bandwidth_khz, 6) + " kHz\n";
  append_environments(out, layout, record);
  if (layout.with_receiver) append_receiver(out, layout, record);
  if ((layout.with_receiver && layout.with_temperature) || layout.with_max_receiver_nf)
    append_system(out, layout, record);
  // A record without report figures simply has no report section, even where the layout asks for
  // one.
  if (layout.with_report && record.figures.report) append_report(out, *record.figures.report);
  out += '\n';
}

}  // namespace kelvo::machine
