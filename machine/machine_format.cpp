// One table of columns drives the header, the JSON keys and the values: each
// row names its column and reads its value from the record.
#include "machine/machine_format.h"
#include "runtime/arithmetic.h"

#include <array>
#include <cassert>

#include "machine/table_format.h"
#include "sweep/environments.h"
#include "text/decimal_text.h"

namespace kelvo::machine {
namespace {

using sweep::PointRecord;

Value to_value(Single x) { return {.kind = Value::Kind::single, .single = x, .real = 0, .flag = false}; }
Value to_value(Extended x) {
  return {.kind = Value::Kind::real, .single = 0, .real = extended_to_double(x), .flag = false};
}
Value to_value(double x) { return {.kind = Value::Kind::real, .single = 0, .real = x, .flag = false}; }
Value to_value(std::optional<double> x) { return x ? to_value(*x) : Value{}; }
Value to_value(bool x) { return {.kind = Value::Kind::flag, .single = 0, .real = 0, .flag = x}; }

template <auto member>
Value point_value(const PointRecord& record, std::size_t) {
  return to_value(record.figures.*member);
}
template <auto member>
Value environment_value(const PointRecord& record, std::size_t environment) {
  return to_value(record.figures.environments[environment].*member);
}
template <auto member>
Value decile_value(const PointRecord& record, std::size_t environment) {
  return to_value(record.environments[environment].deciles.*member);
}
template <auto member>
Value receiver_value(const PointRecord& record, std::size_t environment) {
  const std::optional<ReceiverFigures>& figures = record.environments[environment].receiver;
  assert(figures.has_value());
  return figures ? to_value((*figures).*member) : Value{};
}
template <auto member>
Value report_value(const PointRecord& record, std::size_t) {
  assert(record.figures.report.has_value());
  return to_value((*record.figures.report).*member);
}

using enum ColumnGroup;
using E = EnvironmentFigures;
using D = DecileFigures;
using R = ReceiverFigures;
using F = ReportFigures;

constexpr Column table[] = {
    {point, "frequency_mhz", "MHz", point_value<&PointFigures::frequency_mhz>},
    {point, "bandwidth_khz", "kHz", point_value<&PointFigures::bandwidth_khz>},

    {environment, "density_dbw_hz", "dBW/Hz", environment_value<&E::density_dbw_hz>},
    {environment, "noise_dbw", "dBW", environment_value<&E::noise_dbw>},
    {environment, "noise_factor_db", "dB", environment_value<&E::noise_factor_db>},
    {environment, "in_range", "", environment_value<&E::in_range>},
    {environment, "upper_decile_db", "dB", decile_value<&D::upper_noise_factor_db>},
    {environment, "lower_decile_db", "dB", decile_value<&D::lower_noise_factor_db>},

    {receiver, "operating_noise_factor_db", "dB", receiver_value<&R::operating_noise_factor_db>},
    {receiver, "margin_db", "dB", receiver_value<&R::margin_db>},
    {receiver, "receiver_degradation_db", "dB", receiver_value<&R::receiver_degradation_db>},
    {receiver, "upper_decile_margin_db", "dB", decile_value<&D::upper_margin_db>},
    {receiver, "lower_decile_margin_db", "dB", decile_value<&D::lower_margin_db>},
    {receiver, "noise_floor_dbw", "dBW", receiver_value<&R::noise_floor_dbw>},
    {receiver, "noise_floor_dbm", "dBm", receiver_value<&R::noise_floor_dbm>},
    {receiver, "signal_dbw", "dBW", receiver_value<&R::signal_dbw>},
    {receiver, "signal_dbm", "dBm", receiver_value<&R::signal_dbm>},

    {report, "noise_density_dbw_hz", "dBW/Hz", report_value<&F::noise_dbw_hz>},
    {report, "noise_factor_db", "dB", report_value<&F::noise_factor_db>},
    {report, "bandwidth_db", "dB", report_value<&F::bandwidth_db>},
    {report, "noise_power_dbw", "dBW", report_value<&F::noise_power_dbw>},
    {report, "noise_power_dbm", "dBm", report_value<&F::noise_power_dbm>},
    {report, "noise_uv", "µV", report_value<&F::noise_microvolts>},
    {report, "signal_uv", "µV", report_value<&F::signal_microvolts>},
    {report, "field_strength_uv_m", "µV/m", report_value<&F::field_uv_per_m>},
    {report, "field_strength_dbuv_m", "dBµV/m", report_value<&F::field_dbu>},
    {report, "power_density_mw_m2", "mW/m²", report_value<&F::power_density_mw_m2>},
    {report, "power_density_dbm_m2", "dBm/m²", report_value<&F::power_density_dbm_m2>},
};

// The table's rows of one group, which lie together in the table's order.
constexpr std::span<const Column> group_columns(ColumnGroup group) {
  std::size_t first = 0;
  while (first < std::size(table) && table[first].group != group) ++first;
  std::size_t last = first;
  while (last < std::size(table) && table[last].group == group) ++last;
  return {table + first, last - first};
}

constexpr bool grouped_in_order() {
  for (std::size_t i = 1; i < std::size(table); ++i)
    if (table[i].group < table[i - 1].group) return false;
  return true;
}
static_assert(grouped_in_order(), "the column table lists each group's rows together, in the groups' order");

char separator(Format format) { return format == Format::tsv ? '\t' : ','; }
std::string_view line_end(Format format) { return format == Format::csv ? "\r\n" : "\n"; }

// Writes one line's fields with the separators and, for JSON, the keys: an
// environment's key, "_" and the column's name, or the column's name alone.
class RecordWriter {
 public:
  RecordWriter(std::string& out, Format format) : out_(out), format_(format) {
    if (format_ == Format::json) out_ += '{';
  }

  void heading(std::string_view prefix, const Column& column) {
    start_field();
    name(prefix, column);
  }

  void value(std::string_view prefix, const Column& column, const Value& value) {
    start_field();
    if (format_ == Format::json) {
      out_ += '"';
      name(prefix, column);
      out_ += "\":";
    }
    switch (value.kind) {
      case Value::Kind::single: number(value.single); break;
      case Value::Kind::real: number(value.real); break;
      case Value::Kind::flag: out_ += value.flag ? "true" : "false"; break;
      case Value::Kind::absent:
        if (format_ == Format::json) out_ += "null";
        break;
    }
  }

  void finish() {
    if (format_ == Format::json) out_ += '}';
    out_ += line_end(format_);
  }

 private:
  template <typename Number>
  void number(Number value) {
    char text[text::decimal_room];
    out_.append(text, text::write_shortest(std::begin(text), std::end(text), value));
  }

  void name(std::string_view prefix, const Column& column) {
    if (!prefix.empty()) {
      out_ += prefix;
      out_ += '_';
    }
    out_ += column.name;
  }

  void start_field() {
    if (!first_) out_ += separator(format_);
    first_ = false;
  }

  std::string& out_;
  Format format_;
  bool first_ = true;
};

// The layout's columns in order, each with its environment's key (empty for
// the point's and the report's) and its environment's index.
template <typename Visit>
void for_each_column(const Layout& layout, Visit visit) {
  for (const Column& column : group_columns(point)) visit(std::string_view(), column, 0);
  for (std::size_t e = 0; e < sweep::environments.size(); ++e) {
    if (!layout.environments[e]) continue;
    const std::string_view key = sweep::environments[e].key;
    for (const Column& column : group_columns(environment)) visit(key, column, e);
    if (layout.with_receiver)
      for (const Column& column : group_columns(receiver)) visit(key, column, e);
  }
  if (layout.with_report)
    for (const Column& column : group_columns(report)) visit(std::string_view(), column, 0);
}

}  // namespace

std::span<const Column> columns() { return table; }

std::size_t record_capacity(const Layout& layout) {
  if (layout.format == Format::table) return table_record_capacity(layout);
  // Per field: the name, an environment's key and "_", JSON's quotes and
  // colon, a separator, and the longest shortest-decimal double
  // ("-2.2250738585072014e-308", 24 characters; true, false and null are
  // shorter).
  constexpr std::size_t per_field = 1 + 3 + 1 + 24;
  std::size_t room = 4;  // the braces and the line end
  for_each_column(layout, [&](std::string_view prefix, const Column& column, std::size_t) {
    room += prefix.size() + column.name.size() + per_field;
  });
  return room;
}

void append_header(std::string& out, const Layout& layout) {
  if (layout.format == Format::json || layout.format == Format::table) return;
  RecordWriter row(out, layout.format);
  for_each_column(layout, [&](std::string_view prefix, const Column& column, std::size_t) {
    row.heading(prefix, column);
  });
  row.finish();
}

void append_record(std::string& out, const Layout& layout, const PointRecord& record) {
  if (layout.format == Format::table) return append_table_record(out, layout, record);
  RecordWriter row(out, layout.format);
  for_each_column(layout, [&](std::string_view prefix, const Column& column, std::size_t environment) {
    row.value(prefix, column, column.value(record, environment));
  });
  row.finish();
}

}  // namespace kelvo::machine
