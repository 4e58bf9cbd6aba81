// The places an entry can make fail: what the dialogue raises for entries
// that reach each of them and which typed entry it blames, that each has its words for standard error, and
// that the man page's DIAGNOSTICS lists exactly these places. The numbers
// here are the reports' own, written independently of the calculator's
// names for them, so a place renumbered by mistake fails.
#include "calc/error_places.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "calc/calculator.h"
#include "tests/read_file.h"
#include "tests/support/scripted_keyboard.h"
#include "tests/support/screen_model.h"

namespace kelvo {
namespace {

using testing_support::read_file;

struct Raised {
  std::string typed;
  ErrorNumber number;
  std::uint32_t place;
  std::string blamed;  // the typed entry the outcome names; empty where two entries fail together
};

const Raised entry_errors[] = {
    {"1E39\n10\n", ErrorNumber::overflow, 1074, "1E39"},
    {"100\n1E39\n", ErrorNumber::overflow, 1096, "1E39"},
    {"100\n1E36\n", ErrorNumber::overflow, 2035, "1E36"},
    {"0\n10\n", ErrorNumber::bad_argument, 2186, "0"},
    {"1E-46\n10\n", ErrorNumber::bad_argument, 2186, "1E-46"},  // stored as 0
    {"100\n0\n", ErrorNumber::bad_argument, 2235, "0"},
    {"100\n10\n1E39\n", ErrorNumber::overflow, 2591, "1E39"},
    {"100\n10\n400\n", ErrorNumber::overflow, 3026, "400"},
    {"1E-37\n10\n-170\n", ErrorNumber::overflow, 3267, "1E-37"},
    {"1E30\n10\n150\n", ErrorNumber::overflow, 3334, ""},
    {"1E30\n10\n143\n", ErrorNumber::overflow, 3352, ""},
    {"100\n10\n-500\n", ErrorNumber::bad_argument, 3445, "-500"},
    {"1E30\n10\n-100\n", ErrorNumber::overflow, 3546, ""},
    {"1E25\n10\n-130\n", ErrorNumber::overflow, 3564, ""},
    {"0.001\n10\n-440\n", ErrorNumber::bad_argument, 3629, "-440"},
};

// The place numbers that head the paragraphs of the man page's DIAGNOSTICS.
std::set<std::uint32_t> documented_places() {
  const std::string page =
      read_file(std::filesystem::path(KELVO_SOURCE_DIR) / "man" / "kelvo.1.in");
  const std::size_t at = page.find("\n.SH DIAGNOSTICS\n");
  const std::string section = page.substr(at, page.find("\n.SH ", at + 1) - at);
  std::set<std::uint32_t> places;
  const std::regex heading(R"(\n\.TP[^\n]*\n\.BR? (\d{4})(?: ", " (\d{4}))?\n)");
  for (auto it = std::sregex_iterator(section.begin(), section.end(), heading); it != std::sregex_iterator(); ++it)
    for (std::size_t group = 1; group <= 2; ++group)
      if ((*it)[group].matched) places.insert(static_cast<std::uint32_t>(std::stoul((*it)[group].str())));
  return places;
}

TEST(ErrorPlaces, EntriesRaiseAtTheirPlacesWithWordsAndTheManPageListsThem) {
  std::set<std::uint32_t> raised;
  for (const Raised& row : entry_errors) {
    platform::ScreenModel screen;
    platform::ScriptedKeyboard keys(row.typed);
    const RunOutcome outcome = run_calculator(screen, keys);
    const std::optional<RunError>& error = outcome.error;
    ASSERT_TRUE(error.has_value()) << row.typed;
    EXPECT_EQ(outcome.failed_entry.value_or(""), row.blamed) << row.typed;
    EXPECT_EQ(error->number, row.number) << row.typed;
    EXPECT_EQ(error->place, row.place) << row.typed;
    EXPECT_FALSE(place_description(error->place).empty()) << error->place;
    raised.insert(row.place);
  }
  EXPECT_EQ(documented_places(), raised);
}

// The error reports of the whole-run fixtures name places with words, which
// the man page explains.
TEST(ErrorPlaces, FixtureReportsNamePlacesWithWords) {
  const std::regex report(R"(Error \d+ at pgm-ctr: (\d+))");
  const std::set<std::uint32_t> documented = documented_places();
  int reports = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KELVO_FIXTURES)) {
    if (entry.path().extension() != ".out") continue;
    const std::string text = read_file(entry.path());
    std::smatch found;
    if (!std::regex_search(text, found, report)) continue;
    ++reports;
    const auto place = static_cast<std::uint32_t>(std::stoul(found[1].str()));
    EXPECT_FALSE(place_description(place).empty()) << entry.path().filename();
    EXPECT_TRUE(documented.contains(place)) << entry.path().filename() << ": " << place << " not in DIAGNOSTICS";
  }
  EXPECT_GT(reports, 0);
}

TEST(ErrorPlaces, NumbersThatAreNoPlaceHaveNoWords) {
  for (const std::uint32_t number : {0u, 1u, 1075u, 3353u, 9999u})
    EXPECT_TRUE(place_description(number).empty()) << number;
  EXPECT_EQ(place_words(Place::field_uv_per_m), place_description(3352));
}

}  // namespace
}  // namespace kelvo
