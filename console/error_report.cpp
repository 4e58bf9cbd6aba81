// Writes the error report through the print stream's character writer, so it
// wraps like any text but is never moved by the fit rule or stopped by a break.
#include "console/error_report.h"

#include <cstdint>
#include <string>

namespace kelvo {
namespace {

// A blank stands where a minus sign would: numbers here are never negative.
std::string signed_decimal(std::int64_t value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value);
}

}  // namespace

void write_error_report(PrintStream& stream, const RunError& error) {
  stream.attribute = normal_attribute;
  end_line(stream);
  write_chars(stream, "Error");
  const auto number = static_cast<std::uint16_t>(error.number);
  write_chars(stream, signed_decimal(number));
  if (error.place != 0) {
    write_chars(stream, " at pgm-ctr:");
    write_chars(stream, signed_decimal(error.place));
  }
}

}  // namespace kelvo
