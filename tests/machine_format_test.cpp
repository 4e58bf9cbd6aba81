// The machine formats on hand-made values: the exact text of a record in each
// format, shortest round-trip numbers, figures that do not exist, and a
// header that names every field.
#include "machine/machine_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace kelvo::machine {
namespace {

SweepPoint sample_point() {
  SweepPoint point;
  point.frequency_mhz = 0.3f;
  point.bandwidth_khz = 10;
  for (std::size_t i = 0; i < point.environments.size(); ++i)
    point.environments[i] = {-182.6f, -142.6f, 21.399993896484375L, i != 3};
  point.environments[3].noise_factor_db = 1.0L / 3;  // rounded to a double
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

TEST(MachineFormat, RecordsInEachFormat) {
  const SweepPoint point = sample_point();
  std::string csv;
  append_record(csv, {Format::csv, false, std::nullopt}, point);
  // The deciles follow each environment's table figures: Fa + 11, Fa - 6.7.
  EXPECT_TRUE(csv.starts_with(
      "0.3,10,-182.6,-142.6,21.399993896484375,true,32.399993896484375,14.699993896484376,-182.6,"))
      << csv;
  // Quiet rural has no deciles: empty fields.
  EXPECT_NE(csv.find(",0.3333333333333333,false,,,"), std::string::npos) << csv;
  EXPECT_TRUE(csv.ends_with(",true,23.399993896484375,19.399993896484375\r\n")) << csv;

  std::string tsv;
  append_record(tsv, {Format::tsv, false, std::nullopt}, point);
  std::string expected_tsv = csv.substr(0, csv.size() - 2);
  std::replace(expected_tsv.begin(), expected_tsv.end(), ',', '\t');
  EXPECT_EQ(tsv, expected_tsv + "\n");

  std::string json;
  append_record(json, {Format::json, false, std::nullopt}, point);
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
// margins stay empty like its deciles, and every margin at NF 0.
TEST(MachineFormat, ReceiverColumns) {
  const Layout layout{Format::csv, false, Receiver{6, 3}};
  std::string header;
  append_header(header, layout);
  std::string record;
  append_record(record, layout, sample_point());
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
    EXPECT_EQ(std::stod(field.at(name)), value) << name;
  }
  EXPECT_EQ(field.at("quiet_rural_upper_decile_margin_db"), "");
  EXPECT_EQ(field.at("quiet_rural_lower_decile_margin_db"), "");
  EXPECT_NE(field.at("quiet_rural_margin_db"), "");
  EXPECT_EQ(fields(header, ','), fields(record, ','));

  std::string noiseless;
  append_record(noiseless, {Format::csv, false, Receiver{0, 10}}, sample_point());
  const std::map<std::string, std::string> at_0 = fields_by_name(header, noiseless);
  for (const char* name : {"business_margin_db", "business_upper_decile_margin_db", "galactic_margin_db"})
    EXPECT_EQ(at_0.at(name), "") << name;
  EXPECT_EQ(at_0.at("business_receiver_degradation_db"), "0");
  EXPECT_EQ(at_0.at("business_operating_noise_factor_db"), at_0.at("business_noise_factor_db"));
}

// The header and a record have the same fields in every layout, and no record
// is longer than record_capacity says, even with the longest numbers.
TEST(MachineFormat, HeaderNamesEveryFieldAndRecordsFitTheirCapacity) {
  SweepPoint point = sample_point();
  point.report = ReportFigures{};
  SweepPoint longest = point;
  longest.frequency_mhz = longest.bandwidth_khz = -1.17549435e-38f;
  for (EnvironmentFigures& e : longest.environments)
    e = {-1.17549435e-38f, -1.17549435e-38f, -2.2250738585072014e-308L, false};
  longest.report = ReportFigures{-1.17549435e-38f, -1.17549435e-38f, -1.17549435e-38f, -1.17549435e-38f,
                                 -1.17549435e-38f, -1.17549435e-38f, -2.2250738585072014e-308L,
                                 -1.17549435e-38f, -1.17549435e-38f, -1.17549435e-38f, -1.17549435e-38f};
  struct Case {
    bool with_report;
    std::optional<Receiver> receiver;
    std::size_t fields;
  };
  for (const Case& c : {Case{false, std::nullopt, 32}, Case{true, std::nullopt, 43},
                        Case{false, Receiver{1.5e-300, -2.2250738585072014e-308}, 77},
                        Case{true, Receiver{0, 10}, 88}}) {
    const Layout layout{.format = Format::csv, .with_report = c.with_report, .receiver = c.receiver};
    std::string header;
    append_header(header, layout);
    std::string record;
    append_record(record, layout, point);
    EXPECT_EQ(fields(header, ','), fields(record, ','));
    EXPECT_EQ(fields(header, ','), c.fields);
    EXPECT_EQ(header.rfind("frequency_mhz,bandwidth_khz,business_density_dbw_hz,", 0), 0u);

    const Layout json{.format = Format::json, .with_report = c.with_report, .receiver = c.receiver};
    std::string text;
    append_record(text, json, longest);
    EXPECT_LE(text.size(), record_capacity(json)) << text;
  }
  std::string json_header;
  append_header(json_header, {Format::json, true, std::nullopt});
  EXPECT_EQ(json_header, "");
}

}  // namespace
}  // namespace kelvo::machine
