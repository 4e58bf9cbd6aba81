// The C interface's values where a C caller reads them: the dialogue's text
// and status against the fixtures, a failing point's error as values, a
// refusal's words, and two threads' calls kept apart. (Every figure against
// the program's CSV: Library.InstalledAgainstTheCsv and the Python tests.)
#include "kelvo/kelvo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/read_file.h"

namespace {

using kelvo::testing_support::read_file;

// The fixtures typed as three lines, each answer of which is one line.
TEST(Library, DialogueIsEveryThreeLineFixture) {
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KELVO_FIXTURES)) {
    if (entry.path().extension() != ".in") continue;
    const std::string input = read_file(entry.path());
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each pass cuts one line at its newline and moves start just past it, so text after the last
    // newline never reaches lines. For "100\n10\nN\n", three lines are cut and start ends at 9,
    // the input's size.
    for (std::size_t end; (end = input.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(input.substr(start, end - start));
    // The three answers go in as separate C strings, so a fixture with another line count, an
    // unterminated tail or a carriage return can't be replayed this way and is skipped.
    if (lines.size() != 3 || start != input.size() || input.find('\r') != std::string::npos) continue;
    std::filesystem::path stem = entry.path();
    stem.replace_extension();
    const std::string expected = read_file(stem.string() + ".out");
    const std::filesystem::path status_file = stem.string() + ".status";
    // A fixture without a .status file expects status 0.
    const int expected_status = std::filesystem::exists(status_file) ? std::stoi(read_file(status_file)) : 0;
    char* screen = nullptr;
    std::size_t size = 0;
    const int status = kelvo_dialogue(lines[0].c_str(), lines[1].c_str(), lines[2].c_str(), &screen, &size);
    EXPECT_EQ(std::string(screen, size), expected) << stem;
    EXPECT_EQ(status, expected_status) << stem;
    // The screen text is allocated by the library for each call, so it goes back through
    // kelvo_free before the next fixture.
    kelvo_free(screen);
    ++compared;
  }
  // Keeps the test from passing when the directory yields few or no usable fixtures.
  EXPECT_GE(compared, 10);
}

TEST(Library, InputThatEndsBeforeAnAnswer) {
  char* screen = nullptr;
  // A null answer stands for input that has ended. The size pointer may be null too, in which case
  // the text is read up to its terminator.
  EXPECT_EQ(kelvo_dialogue("100", nullptr, nullptr, &screen, nullptr), 1);
  EXPECT_NE(std::string(screen).find("ENTER FREQ"), std::string::npos);
  kelvo_free(screen);
}

TEST(Library, FailingPointAsValuesAfterTheRowsBeforeIt) {
  kelvo_request r;
  kelvo_request_init(&r);
  r.bandwidth_khz = 10;
  r.with_noise = 1;
  r.noise_dbw_hz = -170;
  const long fa = kelvo_column_index(&r, "business_noise_factor_db");
  // A negative index would turn into a huge subscript in the cast below, so the test stops here.
  ASSERT_GE(fa, 0);
  std::vector<double> noise_factor(3, -1);
  // A null entry marks a column the caller doesn't want; only the noise factor gets an array.
  std::vector<void*> columns(kelvo_column_count(&r), nullptr);
  columns[static_cast<std::size_t>(fa)] = noise_factor.data();
  // The second point is the one that fails, hence index 1 in the error.
  const double mhz[] = {100, 1e30, 5};
  kelvo_error error;
  ASSERT_EQ(kelvo_figures(&r, mhz, 3, columns.data(), &error), KELVO_RUN_ERROR);
  EXPECT_EQ(error.number, 6);
  EXPECT_EQ(error.place, 3546u);
  EXPECT_EQ(error.index, 1u);
  EXPECT_EQ(error.frequency_mhz, 1e30);
  EXPECT_STREQ(error.words, "the power density is out of range");
  EXPECT_STREQ(error.message, "at 1e+30 MHz: error 6 at 3546: the power density is out of range");
  EXPECT_NE(noise_factor[0], -1);  // the point before it is written
}

TEST(Library, RefusalsInTheCommandLinesWords) {
  kelvo_request r;
  kelvo_request_init(&r);
  r.bandwidth_khz = 10;
  r.with_snr = 1;
  kelvo_error error;
  EXPECT_EQ(kelvo_check_request(&r, &error), KELVO_INVALID);
  EXPECT_STREQ(error.message, "--snr needs --receiver-nf");
  EXPECT_EQ(kelvo_column_count(&r), 0u);
  // With the SNR option off the request itself passes, so the next refusal comes from the
  // frequency.
  r.with_snr = 0;
  const double zero = 0;
  EXPECT_EQ(kelvo_figures(&r, &zero, 1, nullptr, &error), KELVO_INVALID);
  EXPECT_STREQ(error.message, "invalid frequency '0' at index 0: a frequency must be above 0 MHz");
  unsigned bits = 0;
  EXPECT_EQ(kelvo_environments("quiet-rural,business", &bits, &error), KELVO_OK);
  EXPECT_EQ(bits, unsigned{KELVO_BUSINESS | KELVO_QUIET_RURAL});
}

TEST(Library, ThreadsGetTheirOwnResults) {
  const auto run = [](double nf, std::vector<double>& out) {
    kelvo_request r;
    kelvo_request_init(&r);
    r.bandwidth_khz = 10;
    r.with_receiver = 1;
    r.receiver_nf_db = nf;
    std::vector<void*> columns(kelvo_column_count(&r), nullptr);
    // Sized before data() is taken below, since assign may reallocate.
    out.assign(12000, 0);  // three of the library's chunks: three workers for each call
    columns[static_cast<std::size_t>(kelvo_column_index(&r, "rural_margin_db"))] = out.data();
    kelvo_sweep(&r, 0.3, 1000, out.size(), columns.data(), nullptr);
  };
  std::vector<double> alone3, alone9, together3, together9;
  run(3, alone3);
  run(9, alone9);
  std::thread a([&] { run(3, together3); });
  std::thread b([&] { run(9, together9); });
  a.join();
  b.join();
  EXPECT_EQ(alone3, together3);
  EXPECT_EQ(alone9, together9);
  // Different noise figures must give different margins; otherwise results swapped between the
  // threads would still pass the two checks above.
  EXPECT_NE(alone3, alone9);
}

}  // namespace
