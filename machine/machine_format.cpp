// One table of columns drives the header, the JSON keys and the values: each
// row names its column and reads its value from the record.
#include "machine/machine_format.h"
#include "runtime/arithmetic.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#include "machine/table_format.h"
#include "sweep/environments.h"
#include "text/decimal_text.h"
#include "text/shortest_digits.h"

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
Value system_value(const PointRecord& record, std::size_t environment) {
  return to_value(record.environments[environment].*member);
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
    {point, "frequency_mhz", "MHz", Value::Kind::single, point_value<&PointFigures::frequency_mhz>},
    {point, "bandwidth_khz", "kHz", Value::Kind::single, point_value<&PointFigures::bandwidth_khz>},

    {environment, "density_dbw_hz", "dBW/Hz", Value::Kind::single, environment_value<&E::density_dbw_hz>},
    {environment, "noise_dbw", "dBW", Value::Kind::single, environment_value<&E::noise_dbw>},
    {environment, "noise_factor_db", "dB", Value::Kind::real, environment_value<&E::noise_factor_db>},
    {environment, "in_range", "", Value::Kind::flag, environment_value<&E::in_range>},
    {environment, "upper_decile_db", "dB", Value::Kind::real, decile_value<&D::upper_noise_factor_db>},
    {environment, "lower_decile_db", "dB", Value::Kind::real, decile_value<&D::lower_noise_factor_db>},

    {receiver, "operating_noise_factor_db", "dB", Value::Kind::real, receiver_value<&R::operating_noise_factor_db>},
    {receiver, "margin_db", "dB", Value::Kind::real, receiver_value<&R::margin_db>},
    {receiver, "receiver_degradation_db", "dB", Value::Kind::real, receiver_value<&R::receiver_degradation_db>},
    {receiver, "upper_decile_margin_db", "dB", Value::Kind::real, decile_value<&D::upper_margin_db>},
    {receiver, "lower_decile_margin_db", "dB", Value::Kind::real, decile_value<&D::lower_margin_db>},
    {receiver, "noise_floor_dbw", "dBW", Value::Kind::real, receiver_value<&R::noise_floor_dbw>},
    {receiver, "noise_floor_dbm", "dBm", Value::Kind::real, receiver_value<&R::noise_floor_dbm>},
    {receiver, "signal_dbw", "dBW", Value::Kind::real, receiver_value<&R::signal_dbw>},
    {receiver, "signal_dbm", "dBm", Value::Kind::real, receiver_value<&R::signal_dbm>},

    {temperature, "system_noise_temperature_k", "K", Value::Kind::real, receiver_value<&R::system_noise_temperature_k>},

    {degradation_limit, "max_receiver_nf_db", "dB", Value::Kind::real, system_value<&sweep::EnvironmentRecord::max_receiver_nf_db>},

    {report, "noise_density_dbw_hz", "dBW/Hz", Value::Kind::single, report_value<&F::noise_dbw_hz>},
    {report, "noise_factor_db", "dB", Value::Kind::single, report_value<&F::noise_factor_db>},
    {report, "bandwidth_db", "dB", Value::Kind::single, report_value<&F::bandwidth_db>},
    {report, "noise_power_dbw", "dBW", Value::Kind::single, report_value<&F::noise_power_dbw>},
    {report, "noise_power_dbm", "dBm", Value::Kind::single, report_value<&F::noise_power_dbm>},
    {report, "noise_uv", "µV", Value::Kind::single, report_value<&F::noise_microvolts>},
    {report, "signal_uv", "µV", Value::Kind::real, report_value<&F::signal_microvolts>},
    {report, "field_strength_uv_m", "µV/m", Value::Kind::single, report_value<&F::field_uv_per_m>},
    {report, "field_strength_dbuv_m", "dBµV/m", Value::Kind::single, report_value<&F::field_dbu>},
    {report, "power_density_mw_m2", "mW/m²", Value::Kind::single, report_value<&F::power_density_mw_m2>},
    {report, "power_density_dbm_m2", "dBm/m²", Value::Kind::single, report_value<&F::power_density_dbm_m2>},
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

// The field's name: an environment's key, "_" and the column's name, or the
// column's name alone.
void append_name(std::string& out, std::string_view prefix, const Column& column) {
  if (!prefix.empty()) {
    out += prefix;
    out += '_';
  }
  out += column.name;
}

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
    if (layout.with_receiver && layout.with_temperature)
      for (const Column& column : group_columns(temperature)) visit(key, column, e);
    if (layout.with_max_receiver_nf)
      for (const Column& column : group_columns(degradation_limit)) visit(key, column, e);
  }
  if (layout.with_report)
    for (const Column& column : group_columns(report)) visit(std::string_view(), column, 0);
}

// A number's bits, for telling a value from the last one; by memcpy, since
// not every C++ library kelvo is built with has std::bit_cast.
std::uint64_t bits_of(Single x) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}
std::uint64_t bits_of(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// The text of a value that is no number.
std::string_view word(const Value& value, Format format) {
  if (value.kind == Value::Kind::flag) return value.flag ? "true" : "false";
  return format == Format::json ? "null" : "";
}

// Short texts: a byte at a time beats a call.
char* put(char* at, std::string_view text) {
  for (const char c : text) *at++ = c;
  return at;
}

}  // namespace

std::span<const Column> columns() { return table; }

std::vector<LaidColumn> laid_columns(const Layout& layout) {
  std::vector<LaidColumn> laid;
  for_each_column(layout, [&](std::string_view prefix, const Column& column, std::size_t environment) {
    LaidColumn c{.column = &column, .environment = environment, .name = {}};
    append_name(c.name, prefix, column);
    laid.push_back(std::move(c));
  });
  return laid;
}

std::size_t record_capacity(const Layout& layout) {
  if (layout.format == Format::table) return table_record_capacity(layout);
  // Per field: a separator and the longest shortest-decimal double
  // ("-2.2250738585072014e-308", 24 characters; true, false and null are
  // shorter); in JSON also the name, an environment's key and "_", and the
  // quotes and colon around them.
  constexpr std::size_t per_field = 1 + 24;
  const bool keyed = layout.format == Format::json;
  std::size_t room = 4;  // the braces and the line end
  for_each_column(layout, [&](std::string_view prefix, const Column& column, std::size_t) {
    room += per_field + (keyed ? prefix.size() + 1 + column.name.size() + 3 : 0);
  });
  return room;
}

// A number's text is copied with the whole room of its field's.
std::size_t record_room(const Layout& layout) { return record_capacity(layout) + text::decimal_room; }

void append_header(std::string& out, const Layout& layout) {
  if (layout.format == Format::json || layout.format == Format::table) return;
  bool first = true;
  for_each_column(layout, [&](std::string_view prefix, const Column& column, std::size_t) {
    if (!first) out += separator(layout.format);
    first = false;
    append_name(out, prefix, column);
  });
  out += line_end(layout.format);
}

RecordFormatter::RecordFormatter(const Layout& layout) : layout_(layout) {
  if (layout.format == Format::table) return;
  line_.resize(record_room(layout));
  for_each_column(layout, [&](std::string_view prefix, const Column& column, std::size_t environment) {
    Field field{.column = &column, .environment = environment, .lead = {}, .last_kind = Value::Kind::absent,
                .last_bits = 0, .text = {}, .length = 0};
    if (fields_.empty()) {
      if (layout.format == Format::json) field.lead += '{';
    } else {
      field.lead += separator(layout.format);
    }
    if (layout.format == Format::json) {
      field.lead += '"';
      append_name(field.lead, prefix, column);
      field.lead += "\":";
    }
    fields_.push_back(std::move(field));
  });
  if (layout.format == Format::json) end_ += '}';
  end_ += line_end(layout.format);
}

// The number's text at at, from the field's last text where the value is
// the same. The text is made in the field's own room and copied out with the
// whole room, so that the copy's length is fixed and nothing past the record
// is read (a sweep writes its records straight into fresh pages, which a read
// would map once for nothing before the write maps them again).
template <typename Number>
char* RecordFormatter::number(Field& field, char* at, Value::Kind kind, Number x) {
  const std::uint64_t bits = bits_of(x);
  if (field.last_kind != kind || field.last_bits != bits) {
    char* const first = field.text.data();
    // The integer route straight away where it covers the value, as
    // write_shortest would take it (the room is the whole of decimal_room).
    char* end = text::write_shortest_in_range(first, x);
    if (end == nullptr) end = text::write_shortest(first, first + field.text.size(), x);
    field.length = static_cast<std::uint8_t>(end - first);
    field.last_kind = kind;
    field.last_bits = bits;
  }
  std::memcpy(at, field.text.data(), field.text.size());
  return at + field.length;
}

void RecordFormatter::append(std::string& out, const PointRecord& record) {
  if (layout_.format == Format::table) return append_table_record(out, layout_, record);
  const char* const end = write(line_.data(), record);
  out.append(line_.data(), static_cast<std::size_t>(end - line_.data()));
}

char* RecordFormatter::write(char* at, const PointRecord& record) {
  assert(layout_.format != Format::table);
  for (Field& field : fields_) {
    for (const char c : field.lead) *at++ = c;
    const Value value = field.column->value(record, field.environment);
    switch (value.kind) {
      case Value::Kind::single: at = number(field, at, value.kind, value.single); break;
      case Value::Kind::real: at = number(field, at, value.kind, value.real); break;
      default: at = put(at, word(value, layout_.format)); break;
    }
  }
  return put(at, end_);
}

void append_record(std::string& out, const Layout& layout, const PointRecord& record) {
  RecordFormatter(layout).append(out, record);
}

}  // namespace kelvo::machine
