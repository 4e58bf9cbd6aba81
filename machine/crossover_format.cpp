/*
 * Writes where the site's noise crosses the system's own, one record for each environment passed,
 * by appending to the caller's string. Call append_crossover_header once before the records and
 * with the same format, as its columns name theirs. A missing crossover is an empty cell in CSV
 * and TSV, null in JSON and a sentence in the table.
 */
#include "machine/crossover_format.h"

#include "machine/table_format.h"
#include "text/decimal_text.h"

namespace kelvo::machine {
namespace {

std::string shortest(double x) {
  char text[text::decimal_room];
  return std::string(text, text::write_shortest(std::begin(text), std::end(text), x));
}

std::string general(double x) {
  char text[64];
  return std::string(text, text::write_general(std::begin(text), std::end(text), x, 6));
}

}  // namespace

void append_crossover_header(std::string& out, Format format, double level_db) {
  switch (format) {
    case Format::csv: out += "environment,crossover_mhz,at_step\r\n"; break;
    case Format::tsv: out += "environment\tcrossover_mhz\tat_step\n"; break;
    // No header: each JSON line names its own fields.
    case Format::json: break;
    case Format::table:
      out += "Where the site's noise meets the system's own noise, " + tenths_text(level_db) +
             " dB above kT0 (0.3-1000 MHz)\n";
      out += "Environment    Crossover\n";
      break;
  }
}

void append_crossover_record(std::string& out, Format format, std::size_t environment,
                             const sweep::Crossover& crossover) {
  const sweep::Environment& e = sweep::environments[environment];
  const std::string mhz = crossover.mhz ? shortest(*crossover.mhz) : "";
  const char* step = crossover.at_step ? "true" : "false";
  switch (format) {
    case Format::csv: out += std::string(e.key) + "," + mhz + "," + step + "\r\n"; break;
    case Format::tsv: out += std::string(e.key) + "\t" + mhz + "\t" + step + "\n"; break;
    case Format::json:
      out += "{\"environment\":\"" + std::string(e.key) + "\",\"crossover_mhz\":" + (crossover.mhz ? mhz : "null") +
             ",\"at_step\":" + step + "}\n";
      break;
    case Format::table: {
      std::string line(e.title);
      // 15 is the width of "Environment" and its 4 spaces in the header; resize would also cut a
      // longer title.
      line.resize(15, ' ');
      if (!crossover.mhz) {
        line += "none: on one side across the span";
      } else if (crossover.at_step) {
        // Fixed text: with at_step set the table does not print crossover.mhz.
        line += "200 MHz, at the step between the coefficient sets";
      } else {
        line += general(*crossover.mhz) + " MHz";
      }
      out += line + "\n";
      break;
    }
  }
}

}  // namespace kelvo::machine
