// Pictures: the "####.#" column of the calculator, the rest of the picture
// language, the failures, print_fixed on the screen, and a robustness sweep
// over random pictures.
#include "console/fixed_field.h"

#include <gtest/gtest.h>

#include "console/decimal_digits.h"

#include "tests/screen_bench.h"

#include <limits>
#include <random>
#include <string>

#include "tests/support/screen_model.h"
#include "tests/support/scripted_keyboard.h"
#include "runtime/arithmetic.h"
#include "tests/host_long_double.h"

namespace kelvo {
namespace {

constexpr Extended infinity = extended_infinity;

constexpr std::uint64_t powers[] = {1,           10,           100,           1000,           10000,
                                    100000,      1000000,      10000000,      100000000,      1000000000,
                                    10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000,
                                    1000000000000000, 10000000000000000, 100000000000000000};

struct ColumnRow {
  Written value;
  const char* text;
};

TEST(FixedField, CalculatorColumn) {
  const ColumnRow rows[] = {
      {ext(0.0L), "   0.0"}, {ext(-0.0L), "   0.0"}, {ext(-170.5L), "-170.5"}, {ext(2.5L), "   2.5"}, {100, " 100.0"},
      {-204, "-204.0"},
      // Half up on the 19-digit string; a Single that is not a tie goes by its
      // stored value.
      {ext(34.25L), "  34.3"}, {34.35f, "  34.3"}, {ext(0.25L), "   0.3"}, {0.05f, "   0.1"},
      {-0.05f, "  -0.1"}, {0.95f, "   0.9"}, {0.96f, "   1.0"}, {-99.95f, " -99.9"},
      // Just below a half the 18 generated digits already read as the half,
      // and round up as it does: the layout rounds them, not the exact value.
      {from_extended_bits({false, 16380, 0xffffffffffffffffu}), "   0.3"},
      {from_extended_bits({true, 16388, 0x88ffffffffffffffu}), " -34.3"},
      {from_extended_bits({false, 16392, 0xf9fccccccccccccc}), "1000.0"},
      // A negative value whose rounded magnitude is 0 keeps its sign.
      {-0.04f, "  -0.0"}, {0.04f, "   0.0"},
      // The carry into a new integer digit, and the '%' mark when it no longer fits.
      {999.95f, "1000.0"}, {-999.94f, "-999.9"}, {-999.95f, "%-1000.0"}, {-1000, "%-1000.0"},
      {9999.9f, "9999.9"}, {9999.95f, "%10000.0"}, {12345.6f, "%12345.6"},
      {99999.9f, "%99999.9"}, {1E16f, "%10000000272564224.0"},
      // From 10^18 on, the exponent layout.
      {1E20f, "%1000.0E+17"}, {-3.4E38f, "%-340.0E+36"},
      // The third column: an Extended sum, not rounded to Single.
      {extended_sum(extended_from_single(-182.6f), 204_ext), "  21.4"},
  };
  for (const ColumnRow& row : rows) {
    const FixedFieldResult r = format_fixed_field("####.#", 0, row.value);
    EXPECT_TRUE(r.ok) << row.text;
    EXPECT_EQ(r.text, row.text) << row.value;
    EXPECT_EQ(r.position, 0u) << row.text;
  }
}

struct PictureRow {
  const char* picture;
  std::size_t position;
  Written value;
  const char* text;
  std::size_t next;
};

void check_rows(const PictureRow* begin, const PictureRow* end) {
  for (const PictureRow* row = begin; row != end; ++row) {
    SCOPED_TRACE(std::string(row->picture) + " at " + std::to_string(row->position) + " with " +
                 std::to_string(static_cast<double>(host(row->value))));
    const FixedFieldResult r = format_fixed_field(row->picture, row->position, row->value);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, row->text);
    EXPECT_EQ(r.position, row->next);
  }
}

TEST(FixedField, PictureLanguage) {
  const PictureRow rows[] = {
      // Signs: lead '+', trailing '+' and '-'; none of them takes a digit position.
      {"+###.#", 0, ext(12.34L), " +12.3", 0}, {"+###.#", 0, ext(-12.34L), " -12.3", 0},
      {"###.#-", 0, ext(12.34L), " 12.3 ", 0}, {"###.#-", 0, ext(-12.34L), " 12.3-", 0},
      {"##.#+", 0, ext(1.25L), " 1.3+", 0}, {"##.#+", 0, ext(-1.25L), " 1.3-", 0},
      // Fill and floating currency; '$' stands right of a '-'.
      {"**##.#", 0, ext(12.34L), "**12.3", 0}, {"**##.#", 0, ext(-12.34L), "*-12.3", 0},
      {"$$##.#", 0, ext(12.34L), " $12.3", 0}, {"$$##.#", 0, ext(-12.34L), "-$12.3", 0},
      {"**$##.#", 0, ext(12.34L), "**$12.3", 0}, {"**$##.#", 0, ext(-12.34L), "*-$12.3", 0},
      // Thousands: each ',' takes a position of its own.
      {"#,###.#", 0, ext(1234567.8L), "%1,234,567.8", 0}, {"#,###.#", 0, ext(1234.5L), "1,234.5", 0},
      {"#,###.#", 0, 5, "    5.0", 0},
      // Caret exponent: one position kept for the sign; a carry raises the
      // exponent; an exponent too long for its carets widens the field and marks it.
      {"##.##^^^^", 0, ext(1234.5L), " 1.23E+03", 0}, {"##.##^^^^", 0, ext(-1234.5L), "-1.23E+03", 0},
      {"##.##^^^^", 0, ext(9.999L), " 1.00E+01", 0}, {"##.##^^^^", 0, 0, " 0.00E+00", 0},
      {"##.##^^^", 0, ext(1e10L), "% 1.00E+10", 0}, {"+#.#^^^^^^", 0, ext(1e-300L), "+1.0E-0300", 0},
      // Literal text, '_' escapes, several fields used in turn.
      {"X=##.#", 0, 5, "X= 5.0", 0}, {"_##.#", 0, 5, "#5.0", 0}, {"##.# _+x", 0, 5, " 5.0 +x", 0},
      {"A##.#B ##.#C", 0, ext(1.25L), "A 1.3B ", 7}, {"A##.#B ##.#C", 7, ext(2.5L), " 2.5C", 0},
      {"A##.#B ##.#C", 0, ext(3.5L), "A 3.5B ", 7}, {"#-# ", 0, -1, "1-", 2},
      // Only the pairs that begin a field stop the text after a field.
      {"## . + $ * , ##", 0, 1, " 1 . + $ * , ", 13},
      // The sign position: a lone digit position has none to give.
      {"#.#", 0, ext(-0.5L), "-.5", 0}, {"#.#", 0, ext(-1.5L), "%-1.5", 0}, {"#.#", 0, -0.96f, "%-1.0", 0},
      {"#", 0, -5, "%-5", 0}, {"#", 0, 7, "7", 0},
      // Text-field marks before a number field: the mark and the digits.
      {"!", 0, 5, "%5", 0}, {"A&B", 0, -5, "A%-5B", 0}, {"\\  \\x", 0, 12, "%12x", 0},
      {"!", 0, 0, "%0", 0}, {"##!", 0, 5, " 5", 2}, {"##!", 2, 5, "%5", 0},
      // Exponent layout with a lead sign and no sign position used.
      {"+##.#", 0, ext(1e20L), "%+10.0E+19", 0},
  };
  check_rows(std::begin(rows), std::end(rows));
}

// Where the rules leave the choice: fields with no integer position, fields of
// more than 18 digit positions, values that are not finite.
TEST(FixedField, ChosenLayouts) {
  const PictureRow rows[] = {
      {".##", 0, ext(0.25L), ".25", 0}, {".##", 0, ext(-0.25L), "%-.25", 0}, {".##", 0, ext(1.5L), "%1.50", 0},
      {".####################", 0, ext(0.5L), ".50000000000000000000", 0},
      {"#.###################", 0, 0, "0.0000000000000000000", 0},
      {"#####################", 0, 123456789012345678_ext, "   123456789012345678", 0},
      // The carry into the '0' in front of the digits and out of an empty
      // integer part; fractions and mantissas wider than the generated digits.
      {".###", 0, ext(0.0009996L), ".001", 0}, {".##", 0, ext(0.996L), "%1.00", 0},
      {"#,###,###.##", 0, ext(9999999.996L), "%10,000,000.00", 0},
      {"#.#########################", 0, extended_quotient(1_ext, 3_ext), "0.3333333333333333330000000", 0},
      {".########################", 0, ext(2e-21L), ".000000000000000000002000", 0},
      {"########################.#^^^", 0, extended_quotient(1_ext, 3_ext), "% 33333333333333333300000.0E-23", 0},
      {"####.#", 0, infinity, "INF   ", 0}, {"####.#", 0, flip_sign(infinity), "INF   ", 0},
      {"####.#", 0, quiet_nan, "NAN   ", 0},
      {"#", 0, infinity, "INF", 0},
  };
  check_rows(std::begin(rows), std::end(rows));
}

TEST(FixedField, PicturesWithoutAUsableFieldFail) {
  struct Row {
    const char* picture;
    std::size_t position;
  };
  const Row rows[] = {
      {"", 0}, {"ABC", 0}, {"ABC", 2}, {"##", 2}, {"##", 7},
      // Starts of a field that never get a '#'.
      {"**", 0}, {"**$", 0}, {"$$", 0}, {"+x#", 0}, {".", 0}, {"x.", 0},
      // Carets: too few, too many, or before any digit position.
      {"##^^", 0}, {"##^^^^^^^", 0}, {"^^^^##", 0}, {",^^^", 0},
      // A '_' with nothing to escape, before or after the field.
      {"_", 0}, {"##_", 0},
  };
  for (const Row& row : rows) {
    const FixedFieldResult r = format_fixed_field(row.picture, row.position, 1_ext);
    EXPECT_FALSE(r.ok) << row.picture;
    EXPECT_EQ(r.position, row.position) << row.picture;
  }
}

// The appending form keeps what the text held; a failure, even one found
// after the field was laid out, takes back everything it added.
TEST(FixedField, AppendKeepsTheTextAndUndoesAFailure) {
  std::string text = "ab";
  std::size_t position = 0;
  EXPECT_TRUE(append_fixed_field(text, "X##.#Y ##", position, ext(2.5L)));
  EXPECT_EQ(text, "abX 2.5Y ");
  EXPECT_EQ(position, 7u);
  position = 0;
  EXPECT_FALSE(append_fixed_field(text, "X##.# _", position, ext(2.5L)));
  EXPECT_FALSE(append_fixed_field(text, "##^^", position, ext(2.5L)));
  EXPECT_EQ(text, "abX 2.5Y ");
  EXPECT_EQ(position, 0u);
}

// A positive normal value moved by units of its last place, across a binade's end too.
Extended units_away(Extended value, int units) {
  ExtendedBits bits = extended_bits(value);
  for (; units > 0; --units) {
    if (++bits.significand == 0) bits = {bits.sign, static_cast<std::uint16_t>(bits.biased_exponent + 1), extended_integer_bit};
  }
  for (; units < 0; ++units) {
    if (bits.significand-- == extended_integer_bit) --bits.biased_exponent, bits.significand = ~std::uint64_t{0};
  }
  return from_extended_bits(bits);
}

// Near a half of the field's last position a field rounds the generator's 18
// digits half up, as far from it the value's exact bits do, so the two agree
// everywhere: just below 0.25 a "#.#" field shows 0.3, not 0.2, through the
// picture as a statement sets it. Values a few units of the last place
// either side of halves, from 0.25 to fields of nine fraction positions
// whose positions reach 2^39 and beyond, are laid out as the generator's
// digits round.
TEST(FixedField, NearAHalfTheGeneratorsDigitsDecide) {
  FixedPicture picture;
  set_fixed_picture(picture, "#.#");
  ASSERT_TRUE(format_fixed(picture, from_extended_bits({false, 16380, 0xffffffffffffffffu})));
  EXPECT_EQ(picture.text, "0.3");
  ASSERT_TRUE(format_fixed(picture, from_extended_bits({false, 16380, 0xfffffffffffffff0u})));
  EXPECT_EQ(picture.text, "0.3");
  ASSERT_TRUE(format_fixed(picture, extended_from_single(0.2499f)));
  EXPECT_EQ(picture.text, "0.2");

  struct Half {
    const char* picture;
    int fraction;
    std::uint64_t twice_whole_plus_one;  // the half is (2n + 1) / (2 * 10^F)
  };
  const Half halves[] = {{"#.#", 1, 5},          {"#.#", 1, 15},           {"####.#", 1, 3405},
                         {"##.###", 3, 24691},   {"#.######", 6, 2000001}, {"###.#########", 9, 1000000000001},
                         {"###.#########", 9, 1099511627775}, {"#####.#########", 9, 70368744177665}};
  for (const Half& half : halves) {
    const Extended near = extended_quotient(extended_from_integer(static_cast<std::int64_t>(half.twice_whole_plus_one)),
                                            extended_from_integer(2 * static_cast<std::int64_t>(powers[half.fraction])));
    set_fixed_picture(picture, half.picture);
    for (int k = -48; k <= 48; ++k) {
      // 16k units of the last place away, and for some k the last bits too.
      const Extended value = units_away(near, 16 * k + (k % 3 == 0 ? k : 0));
      const DecimalInteger y = decimal_integer(value);
      const int drop = 18 - y.exponent - half.fraction;  // digits of y below the last position
      ASSERT_TRUE(drop > 0 && drop < 18);
      const std::uint64_t positions = (y.digits + 5 * powers[drop - 1]) / powers[drop];
      ASSERT_TRUE(format_fixed(picture, value));
      std::string shown;
      for (const char c : picture.text)
        if (c >= '0' && c <= '9') shown += c;
      ASSERT_FALSE(shown.empty()) << half.picture << " '" << picture.text << "'";
      EXPECT_EQ(std::stoull(shown), positions) << half.picture << " " << picture.text << " " << value;
    }
  }
}

using Bench = ScreenBench;

TEST(PrintFixed, PrintsAndMovesOnFieldByField) {
  Bench b;
  FixedPicture picture;
  set_fixed_picture(picture, "A##.#B ##.#C");
  print_fixed(b.stream, picture, b.env, ext(0.5L));
  EXPECT_EQ(picture.position, 7u);
  // The same picture set again starts again at its first field.
  set_fixed_picture(picture, "A##.#B ##.#C");
  EXPECT_EQ(picture.position, 0u);
  print_fixed(b.stream, picture, b.env, ext(1.25L));
  EXPECT_EQ(picture.position, 7u);
  print_fixed(b.stream, picture, b.env, ext(2.5L));
  EXPECT_EQ(picture.position, 0u);
  print_fixed(b.stream, picture, b.env, ext(3.5L));
  EXPECT_EQ(b.screen.row_text(1), "A 0.5B A 1.3B  2.5CA 3.5B");
  set_fixed_picture(picture, "####.#");
  EXPECT_EQ(picture.position, 0u);
  print_fixed(b.stream, picture, b.env, ext(-170.5L));
  EXPECT_EQ(b.screen.row_text(1), "A 0.5B A 1.3B  2.5CA 3.5B -170.5");
}

TEST(PrintFixed, NoFieldRaisesErrorFiveAndPrintsNothing) {
  for (const char* text : {"", "TEXT ONLY"}) {
    Bench b;
    FixedPicture picture;
    set_fixed_picture(picture, text);
    try {
      print_fixed(b.stream, picture, b.env, 1_ext, 1234);
      FAIL() << "no error for '" << text << "'";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, ErrorNumber::bad_argument);
      EXPECT_EQ(e.place, 1234u);
    }
    EXPECT_EQ(picture.position, 0u);
    EXPECT_EQ(b.screen.text(), "");
    EXPECT_EQ(b.stream.column, 1);
  }
  // A failing second field keeps the position at that field.
  Bench b;
  FixedPicture picture;
  set_fixed_picture(picture, "## +.x");
  print_fixed(b.stream, picture, b.env, 1_ext);
  ASSERT_EQ(picture.position, 3u);
  EXPECT_THROW(print_fixed(b.stream, picture, b.env, 1_ext), RunError);
  EXPECT_EQ(picture.position, 3u);
}

// Any bytes give a text or a failure: no crash, no overrun, no hang, a next
// position inside the picture, and a text not far longer than the picture.
TEST(FixedField, RandomPicturesGiveTextOrFailure) {
  std::mt19937 random(7243);
  const std::string alphabet = "#####...++--**$$,,,^^^^!&\\\\__ %AE0";
  const Written values[] = {0, ext(-0.0L), 1, -1, ext(0.5L), ext(-12.34L), 999.95f, ext(1e18L), -3.4E38f, ext(1e-300L),
                             extended_max, 0x1p-16382_ext,
                             infinity, quiet_nan};
  int successes = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string picture(random() % 300, ' ');
    for (char& c : picture) {
      c = random() % 8 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
    }
    std::size_t position = picture.empty() ? 0 : random() % (picture.size() + 2);
    for (int call = 0; call < 4; ++call) {
      const Extended value = values[random() % std::size(values)];
      const FixedFieldResult r = format_fixed_field(picture, position, value);
      if (!r.ok) {
        ASSERT_EQ(r.position, position);
        break;
      }
      ++successes;
      ASSERT_LT(r.position, std::max<std::size_t>(picture.size(), 1));
      ASSERT_LE(r.text.size(), picture.size() + 64) << picture;
      position = r.position;
    }
  }
  EXPECT_GT(successes, 1000);  // the sweep reaches the layouts, not only the failures
}

}  // namespace
}  // namespace kelvo
