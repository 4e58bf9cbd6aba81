// One list of column names drives the header and the JSON keys; the record
// writer appends its values in the same order.
#include "machine/machine_format.h"

#include <array>
#include <cassert>
#include <charconv>
#include <string_view>

namespace kelvo::machine {
namespace {

constexpr std::array<std::string_view, environment_rows> environment_names = {
    "business", "residential", "rural", "quiet_rural", "galactic"};
constexpr std::array<std::string_view, 6> environment_columns = {
    "_density_dbw_hz", "_noise_dbw",       "_noise_factor_db",
    "_in_range",       "_upper_decile_db", "_lower_decile_db"};
constexpr std::array<std::string_view, 9> receiver_columns = {
    "_operating_noise_factor_db", "_margin_db",       "_upper_decile_margin_db",
    "_lower_decile_margin_db",    "_receiver_degradation_db", "_noise_floor_dbw",
    "_noise_floor_dbm",           "_signal_dbw",      "_signal_dbm"};
constexpr std::array<std::string_view, 11> report_columns = {
    "noise_density_dbw_hz", "noise_factor_db",      "bandwidth_db",
    "noise_power_dbw",      "noise_power_dbm",      "noise_uv",
    "signal_uv",            "field_strength_uv_m",  "field_strength_dbuv_m",
    "power_density_mw_m2",  "power_density_dbm_m2"};

char separator(Format format) { return format == Format::tsv ? '\t' : ','; }
std::string_view line_end(Format format) { return format == Format::csv ? "\r\n" : "\n"; }

// Writes names and values in column order, with the separators and, for
// JSON, the keys. Names of the environment columns are built in a small
// buffer, so no record allocates.
class RecordWriter {
 public:
  RecordWriter(std::string& out, Format format) : out_(out), format_(format) {
    if (format_ == Format::json) out_ += '{';
  }

  void single(std::string_view name, Single value) { number(name, value); }
  void real(std::string_view name, Extended value) { number(name, static_cast<double>(value)); }
  void figure(std::string_view name, double value) { number(name, value); }
  // An empty field, or null in JSON, for a figure that does not exist.
  void figure(std::string_view name, std::optional<double> value) {
    if (value) {
      number(name, *value);
      return;
    }
    key(name);
    if (format_ == Format::json) out_ += "null";
  }
  void flag(std::string_view name, bool value) {
    key(name);
    out_ += value ? "true" : "false";
  }
  void heading(std::string_view name) {
    start_field();
    out_ += name;
  }

  void finish() {
    if (format_ == Format::json) out_ += '}';
    out_ += line_end(format_);
  }

 private:
  template <typename Number>
  void number(std::string_view name, Number value) {
    key(name);
    char text[32];
    const auto result = std::to_chars(std::begin(text), std::end(text), value);
    out_.append(text, result.ptr);
  }

  void start_field() {
    if (!first_) out_ += separator(format_);
    first_ = false;
  }

  void key(std::string_view name) {
    start_field();
    if (format_ != Format::json) return;
    out_ += '"';
    out_ += name;
    out_ += "\":";
  }

  std::string& out_;
  Format format_;
  bool first_ = true;
};

// "<environment><column>" in a fixed buffer; the longest is 37 characters.
class ColumnName {
 public:
  ColumnName(std::string_view environment, std::string_view column) {
    assert(environment.size() + column.size() <= sizeof text_);
    environment.copy(text_, environment.size());
    column.copy(text_ + environment.size(), column.size());
    size_ = environment.size() + column.size();
  }
  std::string_view view() const { return {text_, size_}; }

 private:
  char text_[40];
  std::size_t size_ = 0;
};

// The layout's column names in order, as append_record writes the values.
template <typename Visit>
void for_each_column(const Layout& layout, Visit visit) {
  visit("frequency_mhz");
  visit("bandwidth_khz");
  for (const std::string_view environment : environment_names) {
    for (const std::string_view column : environment_columns) visit(ColumnName(environment, column).view());
    if (layout.receiver)
      for (const std::string_view column : receiver_columns) visit(ColumnName(environment, column).view());
  }
  if (layout.with_report)
    for (const std::string_view column : report_columns) visit(column);
}

}  // namespace

std::size_t record_capacity(const Layout& layout) {
  // Per field: the name, JSON's quotes and colon, a separator, and the
  // longest shortest-decimal double ("-2.2250738585072014e-308", 24
  // characters; true, false and null are shorter).
  constexpr std::size_t per_field = 3 + 1 + 24;
  std::size_t room = 4;  // the braces and the line end
  for_each_column(layout, [&](std::string_view name) { room += name.size() + per_field; });
  return room;
}

void append_header(std::string& out, const Layout& layout) {
  if (layout.format == Format::json) return;
  RecordWriter row(out, layout.format);
  for_each_column(layout, [&](std::string_view name) { row.heading(name); });
  row.finish();
}

void append_record(std::string& out, const Layout& layout, const SweepPoint& point) {
  RecordWriter row(out, layout.format);
  row.single("frequency_mhz", point.frequency_mhz);
  row.single("bandwidth_khz", point.bandwidth_khz);
  // The receiver's own noise and the bandwidth's dB once for the five environments.
  const std::optional<ReceiverNoise> receiver =
      layout.receiver ? std::optional(receiver_noise(layout.receiver->noise_figure_db, point.bandwidth_khz))
                      : std::nullopt;
  for (std::size_t i = 0; i < environment_names.size(); ++i) {
    const EnvironmentFigures& e = point.environments[i];
    const auto name = [&](std::string_view column) { return ColumnName(environment_names[i], column); };
    row.single(name(environment_columns[0]).view(), e.density_dbw_hz);
    row.single(name(environment_columns[1]).view(), e.noise_dbw);
    row.real(name(environment_columns[2]).view(), e.noise_factor_db);
    row.flag(name(environment_columns[3]).view(), e.in_range);
    // The receiver's figures start from the noise factor as written above.
    const double fa_db = static_cast<double>(e.noise_factor_db);
    const DecileFigures deciles = decile_figures(static_cast<int>(i) + 1, fa_db, receiver ? &*receiver : nullptr);
    row.figure(name(environment_columns[4]).view(), deciles.upper_noise_factor_db);
    row.figure(name(environment_columns[5]).view(), deciles.lower_noise_factor_db);
    if (!layout.receiver) continue;
    const ReceiverFigures r = receiver_figures(fa_db, *receiver, point.bandwidth_khz, layout.receiver->snr_db);
    row.figure(name(receiver_columns[0]).view(), r.operating_noise_factor_db);
    row.figure(name(receiver_columns[1]).view(), r.margin_db);
    row.figure(name(receiver_columns[2]).view(), deciles.upper_margin_db);
    row.figure(name(receiver_columns[3]).view(), deciles.lower_margin_db);
    row.figure(name(receiver_columns[4]).view(), r.receiver_degradation_db);
    row.figure(name(receiver_columns[5]).view(), r.noise_floor_dbw);
    row.figure(name(receiver_columns[6]).view(), r.noise_floor_dbm);
    row.figure(name(receiver_columns[7]).view(), r.signal_dbw);
    row.figure(name(receiver_columns[8]).view(), r.signal_dbm);
  }
  if (layout.with_report) {
    assert(point.report.has_value());
    const ReportFigures& r = *point.report;
    row.single(report_columns[0], r.noise_dbw_hz);
    row.single(report_columns[1], r.noise_factor_db);
    row.single(report_columns[2], r.bandwidth_db);
    row.single(report_columns[3], r.noise_power_dbw);
    row.single(report_columns[4], r.noise_power_dbm);
    row.single(report_columns[5], r.noise_microvolts);
    row.real(report_columns[6], r.signal_microvolts);
    row.single(report_columns[7], r.field_uv_per_m);
    row.single(report_columns[8], r.field_dbu);
    row.single(report_columns[9], r.power_density_mw_m2);
    row.single(report_columns[10], r.power_density_dbm_m2);
  }
  row.finish();
}

}  // namespace kelvo::machine
