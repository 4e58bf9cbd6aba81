// The machine formats on hand-made values: the exact text of a record in each
// format, shortest round-trip numbers, figures that do not exist, values as
// the record holds them, and a column table whose header names every field.
#include "machine/machine_format.h"
#include "tests/point_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cctype>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kelvo::machine {
namespace {

PointFigures sample_point() {
  PointFigures point;
  point.frequency_mhz = 0.3f;
  point.bandwidth_khz = 10;
  for (std::size_t i = 0; i < point.environments.size(); ++i)
    point.environments[i] = {-182.6f, -142.6f, ext(21.399993896484375L), i != 3};
  point.environments[3].noise_factor_db = extended_quotient(1_ext, 3_ext);  // rounded to a double
  return point;
}

// A CSV header and record, field by field.
std::map<std::string, std::string> fields_by_name(const std::string& header, const std::string& record) {
  std::map<std::string, std::string> by_name;
  std::istringstream names(header.substr(0, header.find('\r')));
  std::istringstream values(record.substr(0, record.find('\r')));
  std::string name, value;
  while (std::getline(names, name, ',') && std::getline(values, value, ',')) by_name[name] = value;
  return by_name;
}

std::size_t fields(const std::string& line, char separator) {
  return static_cast<std::size_t>(std::count(line.begin(), line.end(), separator)) + 1;
}

// The record of the figures, its deciles and receiver figures worked out.
sweep::PointRecord record_of(const PointFigures& figures, std::optional<sweep::Receiver> receiver = std::nullopt) {
  return sweep::point_record(figures, receiver);
}

TEST(MachineFormat, RecordsInEachFormat) {
  const sweep::PointRecord point = record_of(sample_point());
  std::string csv;
  append_record(csv, {Format::csv, false, false}, point);
  // The deciles follow each environment's table figures: Fa + 11, Fa - 6.7.
  EXPECT_TRUE(csv.starts_with(
      "0.3,10,-182.6,-142.6,21.399993896484375,true,32.399993896484375,14.699993896484376,-182.6,"))
      << csv;
  // Quiet rural has no deciles: empty fields.
  EXPECT_NE(csv.find(",0.3333333333333333,false,,,"), std::string::npos) << csv;
  EXPECT_TRUE(csv.ends_with(",true,23.399993896484375,19.399993896484375\r\n")) << csv;

  std::string tsv;
  append_record(tsv, {Format::tsv, false, false}, point);
  std::string expected_tsv = csv.substr(0, csv.size() - 2);
  std::replace(expected_tsv.begin(), expected_tsv.end(), ',', '\t');
  EXPECT_EQ(tsv, expected_tsv + "\n");

  std::string json;
  append_record(json, {Format::json, false, false}, point);
  EXPECT_TRUE(json.starts_with(
      "{\"frequency_mhz\":0.3,\"bandwidth_khz\":10,\"business_density_dbw_hz\":-182.6,"
      "\"business_noise_dbw\":-142.6,\"business_noise_factor_db\":21.399993896484375,"
      "\"business_in_range\":true,\"business_upper_decile_db\":32.399993896484375,"))
      << json;
  EXPECT_NE(json.find("\"quiet_rural_in_range\":false,\"quiet_rural_upper_decile_db\":null,"
                      "\"quiet_rural_lower_decile_db\":null,"),
            std::string::npos)
      << json;
  EXPECT_TRUE(json.ends_with(",\"galactic_in_range\":true,\"galactic_upper_decile_db\":23.399993896484375,"
                             "\"galactic_lower_decile_db\":19.399993896484375}\n"))
      << json;
}

// With a receiver each environment adds its nine figures, worked from the
// noise factor as written and the bandwidth as stored; quiet rural's decile
// margins stay empty like its deciles, and at NF 0 dB every margin is empty
// (null in JSON): the receiver has no noise of its own to compare with.
TEST(MachineFormat, ReceiverColumns) {
  const Layout layout{Format::csv, false, true};
  std::string header;
  append_header(header, layout);
  std::string record;
  append_record(record, layout, record_of(sample_point(), sweep::Receiver{6, 3}));
  const std::map<std::string, std::string> field = fields_by_name(header, record);
  const double fa = 21.399993896484375;
  const ReceiverFigures r = receiver_figures(fa, 6, 10, 3);
  const DecileFigures d = decile_figures(1, fa, 6);
  const std::pair<const char*, double> expected[] = {
      {"business_operating_noise_factor_db", r.operating_noise_factor_db},
      {"business_margin_db", *r.margin_db},
      {"business_upper_decile_margin_db", *d.upper_margin_db},
      {"business_lower_decile_margin_db", *d.lower_margin_db},
      {"business_receiver_degradation_db", r.receiver_degradation_db},
      {"business_noise_floor_dbw", r.noise_floor_dbw},
      {"business_noise_floor_dbm", r.noise_floor_dbm},
      {"business_signal_dbw", r.signal_dbw},
      {"business_signal_dbm", r.signal_dbm},
  };
  for (const auto& [name, value] : expected) {
    ASSERT_TRUE(field.contains(name)) << name;
    EXPECT_NEAR(std::stod(field.at(name)), value, 1e-13) << name;
  }
  EXPECT_EQ(field.at("quiet_rural_upper_decile_margin_db"), "");
  EXPECT_EQ(field.at("quiet_rural_lower_decile_margin_db"), "");
  EXPECT_NE(field.at("quiet_rural_margin_db"), "");
  EXPECT_EQ(fields(header, ','), fields(record, ','));

  std::string noiseless;
  append_record(noiseless, layout, record_of(sample_point(), sweep::Receiver{0, 10}));
  const std::map<std::string, std::string> at_zero = fields_by_name(header, noiseless);
  for (const char* name : {"business_margin_db", "business_upper_decile_margin_db", "galactic_lower_decile_margin_db"})
    EXPECT_EQ(at_zero.at(name), "") << name;
  EXPECT_EQ(at_zero.at("business_receiver_degradation_db"), "0");
  EXPECT_EQ(at_zero.at("business_operating_noise_factor_db"), "21.399993896484375");
  std::string json;
  append_record(json, {Format::json, false, true}, record_of(sample_point(), sweep::Receiver{0, 10}));
  EXPECT_NE(json.find("\"business_margin_db\":null,\"business_receiver_degradation_db\":0,"), std::string::npos)
      << json;
}

// A choice of environments leaves the others' columns out, in every format;
// the point's and the report's stay.
TEST(MachineFormat, ChosenEnvironmentsOnly) {
  sweep::EnvironmentSet rural_and_galactic{};
  rural_and_galactic[2] = rural_and_galactic[4] = true;
  PointFigures point = sample_point();
  point.report = ReportFigures{};
  const sweep::PointRecord record = record_of(point, sweep::Receiver{6, 10});
  for (const Format format : {Format::csv, Format::tsv, Format::json}) {
    const Layout layout{.format = format, .with_report = true, .with_receiver = true,
                        .environments = rural_and_galactic};
    std::string text;
    append_header(text, layout);
    append_record(text, layout, record);
    for (const char* absent : {"business_", "residential_", "quiet_rural_", "\n,", "\t\t"})
      EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in " << text;
    for (const char* present : {"frequency_mhz", "rural_noise_factor_db", "galactic_signal_dbm", "power_density_dbm_m2"})
      EXPECT_NE(text.find(present), std::string::npos) << present;
    if (format == Format::csv) {
      std::string header;
      append_header(header, layout);
      EXPECT_EQ(fields(header, ','), 2u + 2 * (6 + 9) + 11);
    }
  }
}

// The formats write the record's deciles and receiver figures and work out
// none of their own: a record altered after it was computed shows the
// altered values.
TEST(MachineFormat, WritesTheRecordsFiguresAsTheyStand) {
  CalculatorRun run = open_computing_run({});
  sweep::PointRecord record = record_of(compute_point(run, entries(100, 10)), sweep::Receiver{6, 3});
  // Computed once from the noise factor as written: business's deciles.
  const double fa = extended_to_double(record.figures.environments[0].noise_factor_db);
  EXPECT_EQ(record.environments[0].deciles.upper_noise_factor_db, fa + 11);
  EXPECT_EQ(record.environments[0].receiver->margin_db, fa - *receiver_own_noise_db(6));

  sweep::EnvironmentRecord& rural = record.environments[2];
  rural.deciles = {.upper_noise_factor_db = 1.5,
                   .lower_noise_factor_db = std::nullopt,
                   .upper_margin_db = 2.5,
                   .lower_margin_db = 3.5};
  rural.receiver = ReceiverFigures{.operating_noise_factor_db = 4.5,
                                   .margin_db = 5.5,
                                   .receiver_degradation_db = 5.75,
                                   .noise_floor_dbw = 6.5,
                                   .noise_floor_dbm = 7.5,
                                   .signal_dbw = 8.5,
                                   .signal_dbm = 9.5, .system_noise_temperature_k = std::nullopt};
  const Layout layout{Format::csv, false, true};
  std::string header;
  append_header(header, layout);
  std::string line;
  append_record(line, layout, record);
  const std::map<std::string, std::string> field = fields_by_name(header, line);
  const std::pair<const char*, const char*> expected[] = {
      {"rural_upper_decile_db", "1.5"},           {"rural_lower_decile_db", ""},
      {"rural_operating_noise_factor_db", "4.5"}, {"rural_margin_db", "5.5"},
      {"rural_receiver_degradation_db", "5.75"},
      {"rural_upper_decile_margin_db", "2.5"},    {"rural_lower_decile_margin_db", "3.5"},
      {"rural_noise_floor_dbw", "6.5"},           {"rural_noise_floor_dbm", "7.5"},
      {"rural_signal_dbw", "8.5"},                {"rural_signal_dbm", "9.5"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(field.at(name), value) << name;
}

// The header and a record have the same fields in every layout, and no record
// is longer than record_capacity says, even with the longest numbers.
TEST(MachineFormat, HeaderNamesEveryFieldAndRecordsFitTheirCapacity) {
  PointFigures point = sample_point();
  point.report = ReportFigures{};
  PointFigures longest = point;
  longest.frequency_mhz = longest.bandwidth_khz = -1.17549435e-38f;
  for (EnvironmentFigures& e : longest.environments)
    e = {-1.17549435e-38f, -1.17549435e-38f, ext(-2.2250738585072014e-308L), false};
  longest.report = ReportFigures{-1.17549435e-38f, -1.17549435e-38f, -1.17549435e-38f, -1.17549435e-38f,
                                 -1.17549435e-38f, -1.17549435e-38f, ext(-2.2250738585072014e-308L),
                                 -1.17549435e-38f, -1.17549435e-38f, -1.17549435e-38f, -1.17549435e-38f};
  struct Case {
    bool with_report;
    std::optional<sweep::Receiver> receiver;
    std::size_t fields;
  };
  for (const Case& c : {Case{false, std::nullopt, 32}, Case{true, std::nullopt, 43},
                        Case{false, sweep::Receiver{1.5e-300, -2.2250738585072014e-308}, 77},
                        Case{true, sweep::Receiver{0, 10}, 88}}) {
    const bool with_receiver = c.receiver.has_value();
    const Layout layout{.format = Format::csv, .with_report = c.with_report, .with_receiver = with_receiver};
    std::string header;
    append_header(header, layout);
    std::string record;
    append_record(record, layout, record_of(point, c.receiver));
    EXPECT_EQ(fields(header, ','), fields(record, ','));
    EXPECT_EQ(fields(header, ','), c.fields);
    EXPECT_EQ(header.rfind("frequency_mhz,bandwidth_khz,business_density_dbw_hz,", 0), 0u);

    const Layout json{.format = Format::json, .with_report = c.with_report, .with_receiver = with_receiver};
    std::string text;
    append_record(text, json, record_of(longest, c.receiver));
    EXPECT_LE(text.size(), record_capacity(json)) << text;
  }
  std::string json_header;
  append_header(json_header, {Format::json, true, false});
  EXPECT_EQ(json_header, "");
}

// record_capacity holds a record whose every double is as long as a double's
// shortest text gets, in each format.
TEST(MachineFormat, CapacityHoldsTheLongestDoubleInEveryField) {
  constexpr double longest = -2.2250738585072014e-308;
  constexpr Single single = -1.17549435e-38f;
  sweep::PointRecord record;
  record.figures.frequency_mhz = record.figures.bandwidth_khz = single;
  record.figures.report = ReportFigures{single, single, single, single, single, single, extended_from_double(longest),
                                        single, single, single, single};
  for (std::size_t e = 0; e < record.environments.size(); ++e) {
    record.figures.environments[e] = {single, single, extended_from_double(longest), false};
    record.environments[e].deciles = {longest, longest, longest, longest};
    record.environments[e].receiver = ReceiverFigures{longest, longest, longest, longest, longest, longest, longest, std::nullopt};
  }
  for (const Format format : {Format::csv, Format::tsv, Format::json}) {
    const Layout layout{.format = format, .with_report = true, .with_receiver = true};
    std::string text;
    append_record(text, layout, record);
    EXPECT_LE(text.size(), record_capacity(layout)) << text;
  }
}

// Each column of the table is named after what it holds, in its unit, and
// reads a value; the names of a full layout's header are all different, as
// JSON keys must be.
TEST(MachineFormat, EveryColumnHasANameInItsUnitAndAValue) {
  // "dBµV/m" is spelled "dbuv_m" in a name.
  const auto spelled = [](std::string_view unit) {
    std::string text;
    for (std::size_t i = 0; i < unit.size(); ++i) {
      if (unit.substr(i).starts_with("µ")) {
        text += 'u';
        i += std::string_view("µ").size() - 1;
      } else if (unit.substr(i).starts_with("²")) {
        text += '2';
        i += std::string_view("²").size() - 1;
      } else {
        text += unit[i] == '/' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(unit[i])));
      }
    }
    return text;
  };
  sweep::PointRecord record = record_of(sample_point(), sweep::Receiver{6, 3});
  record.figures.report = ReportFigures{};
  for (const Column& column : columns()) {
    ASSERT_FALSE(column.name.empty());
    ASSERT_NE(column.value, nullptr) << column.name;
    const Value value = column.value(record, 0);
    // The library hands each column out in an array of its declared kind.
    if (value.kind != Value::Kind::absent) {
      EXPECT_EQ(value.kind, column.kind) << column.name;
    }
    if (column.unit.empty()) {
      EXPECT_EQ(value.kind, Value::Kind::flag) << column.name;
    } else {
      EXPECT_TRUE(column.name.ends_with("_" + spelled(column.unit))) << column.name << " in " << column.unit;
      EXPECT_NE(value.kind, Value::Kind::flag) << column.name;
    }
  }
  std::string header;
  append_header(header, {Format::tsv, true, true});
  std::istringstream names(header.substr(0, header.size() - 1));
  std::set<std::string> seen;
  std::vector<std::string> ordered;
  for (std::string name; std::getline(names, name, '\t');) {
    EXPECT_TRUE(seen.insert(name).second) << name;
    ordered.push_back(name);
  }
  EXPECT_EQ(seen.size(), 88u);
  // The library's columns are the header's, in its order.
  std::vector<std::string> laid;
  for (const LaidColumn& c : laid_columns({Format::tsv, true, true})) laid.push_back(c.name);
  EXPECT_EQ(laid, ordered);
}

}  // namespace
}  // namespace kelvo::machine
