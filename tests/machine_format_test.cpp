// The machine formats on hand-made values: the exact text of a record in each
// format, shortest round-trip numbers, and a header that names every field.
#include "machine/machine_format.h"

#include <gtest/gtest.h>

#include <algorithm>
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

std::size_t fields(const std::string& line, char separator) {
  return static_cast<std::size_t>(std::count(line.begin(), line.end(), separator)) + 1;
}

TEST(MachineFormat, RecordsInEachFormat) {
  const SweepPoint point = sample_point();
  std::string csv;
  append_record(csv, {Format::csv, false}, point);
  EXPECT_TRUE(csv.starts_with("0.3,10,-182.6,-142.6,21.399993896484375,true,-182.6,")) << csv;
  EXPECT_NE(csv.find(",0.3333333333333333,false,"), std::string::npos) << csv;
  EXPECT_TRUE(csv.ends_with(",true\r\n")) << csv;

  std::string tsv;
  append_record(tsv, {Format::tsv, false}, point);
  std::string expected_tsv = csv.substr(0, csv.size() - 2);
  std::replace(expected_tsv.begin(), expected_tsv.end(), ',', '\t');
  EXPECT_EQ(tsv, expected_tsv + "\n");

  std::string json;
  append_record(json, {Format::json, false}, point);
  EXPECT_TRUE(json.starts_with(
      "{\"frequency_mhz\":0.3,\"bandwidth_khz\":10,\"business_density_dbw_hz\":-182.6,"
      "\"business_noise_dbw\":-142.6,\"business_noise_factor_db\":21.399993896484375,"
      "\"business_in_range\":true,"))
      << json;
  EXPECT_NE(json.find("\"quiet_rural_in_range\":false,"), std::string::npos);
  EXPECT_TRUE(json.ends_with(",\"galactic_in_range\":true}\n")) << json;
}

// The header and a record have the same fields, with the report or without.
TEST(MachineFormat, HeaderNamesEveryField) {
  SweepPoint point = sample_point();
  point.report = ReportFigures{};
  for (const bool with_report : {false, true}) {
    const Layout layout{Format::csv, with_report};
    std::string header;
    append_header(header, layout);
    std::string record;
    append_record(record, layout, point);
    EXPECT_EQ(fields(header, ','), fields(record, ','));
    EXPECT_EQ(fields(header, ','), with_report ? 33u : 22u);
    EXPECT_EQ(header.rfind("frequency_mhz,bandwidth_khz,business_density_dbw_hz,", 0), 0u);
  }
  std::string json_header;
  append_header(json_header, {Format::json, true});
  EXPECT_EQ(json_header, "");
}

}  // namespace
}  // namespace kelvo::machine
