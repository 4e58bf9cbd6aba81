// The places follow the statements of the dialogue and the report in their
// order. Where an entry can make a statement fail, the words say which entry
// and what it needs; the other statements fail for no entry and say what
// they compute.
#include "calc/error_places.h"

#include <algorithm>
#include <iterator>

namespace kelvo {
namespace {

struct PlaceWords {
  std::uint32_t place;
  std::string_view words;
};

constexpr PlaceWords places[] = {
    {1074, "the frequency is too large"},
    {1096, "the bandwidth is too large"},
    {2035, "the bandwidth is too large"},
    {2068, "the environment table could not start"},
    {2186, "the frequency must be above 0 MHz"},
    {2205, "the noise density of an environment is out of range"},
    {2235, "the bandwidth must be above 0 kHz"},
    {2253, "the noise in the bandwidth is out of range"},
    {2308, "an environment's name could not be printed"},
    {2335, "the noise density could not be printed"},
    {2380, "the noise in the bandwidth could not be printed"},
    {2433, "the noise factor could not be printed"},
    {2499, "an environment's line could not be ended"},
    {2530, "the environment table could not go on"},
    {2591, "the noise density is too large"},
    {2626, "the bandwidth in dB is out of range"},
    {2644, "the noise density is too large for its noise factor"},
    {2729, "the noise power is too large"},
    {2913, "the noise power in dBm is too large"},
    {3018, "the noise power cannot be turned into watts"},
    {3026, "the noise power is too large or too small to turn into watts"},
    {3039, "the input resistance could not be set"},
    {3053, "the noise voltage has no square root"},
    {3061, "the noise voltage is out of range"},
    {3079, "the noise voltage in microvolts is out of range"},
    {3244, "the antenna gain could not be set"},
    {3267, "the frequency is too small for its wavelength"},
    {3284, "the wavelength cannot be squared"},
    {3316, "pi cannot be squared"},
    {3326, "the field strength has no square root"},
    {3334, "the field strength is out of range"},
    {3352, "the field strength in microvolts per metre is out of range"},
    {3445, "the noise density is too low: the field strength is 0"},
    {3525, "the field strength cannot be squared"},
    {3546, "the power density is out of range"},
    {3564, "the power density in mW/m^2 is out of range"},
    {3629, "the noise density is too low: the power density is 0"},
};

static_assert(std::is_sorted(std::begin(places), std::end(places),
                             [](const PlaceWords& a, const PlaceWords& b) { return a.place < b.place; }),
              "places in program order");

}  // namespace

std::string_view place_description(std::uint32_t place) {
  const auto* found = std::lower_bound(
      std::begin(places), std::end(places), place,
      [](const PlaceWords& entry, std::uint32_t wanted) { return entry.place < wanted; });
  if (found == std::end(places) || found->place != place) return {};
  return found->words;
}

std::string describe_run_error(const RunError& error) {
  std::string line = "error " + std::to_string(static_cast<unsigned>(error.number));
  if (error.place != 0) line += " at " + std::to_string(error.place);
  const std::string_view words = place_description(error.place);
  if (!words.empty()) {
    line += ": ";
    line += words;
  }
  return line;
}

}  // namespace kelvo
