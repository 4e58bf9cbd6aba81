// Receiver figures: each figure's exact text for hand-worked and extreme rows
// (the expected digits are the correctly rounded values, worked out with
// 400-digit decimal arithmetic), the decile table, a seeded sweep against
// the 80-bit library functions, and the double-double functions underneath.
#include "receiver/receiver_figures.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include "receiver/double_double.h"

namespace kelvo {
namespace {

// As the machine formats write a double: the shortest text that reads back.
std::string text(double v) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

std::string text(std::optional<double> v) { return v ? text(*v) : "none"; }

TEST(ReceiverFigures, EveryFigureCorrectlyRounded) {
  struct Case {
    const char* what;
    double fa_db, nf_db, bandwidth_khz, snr_db;
    const char *own, *f, *margin, *degradation, *floor_dbw, *floor_dbm, *signal_dbw, *signal_dbm;
  };
  const Case cases[] = {
      {"business at 0.3 MHz, NF 6: the receiver's own noise is 4.74 dB", 21.4, 6, 10, 10,
       "4.743724225081849", "21.492791648566843", "16.65627577491815", "0.09279164856684617",
       "-142.50720835143315", "-112.50720835143315", "-132.50720835143315", "-102.50720835143315"},
      {"quiet rural at 46.422993 MHz (-n -170 --receiver-nf 6)", 5.931427001953125, 6, 10, 10,
       "4.743724225081849", "8.388351094393192", "1.1877027768712758", "2.456924092440066",
       "-155.6116489056068", "-125.61164890560681", "-145.6116489056068", "-115.61164890560681"},
      {"NF 3: own noise about 0 dB, a site below kT0", -3.6, 3, 2.5, 10, "-0.020624399283004084",
       "1.558757296288532", "-3.579375600716996", "5.158757296288532", "-168.46184261699108",
       "-138.46184261699108", "-158.46184261699108", "-128.46184261699108"},
      {"NF 0: F is Fa exactly, no margin, nothing added", -300, 0, 10, 10, "none", "-300", "none", "0",
       "-464", "-434", "-454", "-424"},
      // The margin here is the rounding error of Fa, 2.2326604082722390e-16,
      // which cancellation leaves to 50 bits: checked below.
      {"fa = fr - 1: 3.0103 dB added", 4.743724225081849, 6, 10, 10, "4.743724225081849",
       "7.754024181721661", nullptr, "3.0102999566398116",
       "-156.24597581827834", "-126.24597581827834", "-146.24597581827834", "-116.24597581827834"},
      {"ratios far beyond a double, equal", 5000, 5000, 10, 10, "5000", "5003.01029995664", "0",
       "3.010299956639812", "4839.01029995664", "4869.01029995664", "4849.01029995664",
       "4879.01029995664"},
      {"NF 40, a negative S/N", 60, 40, 0.5, -20, "39.999565683801926", "60.04320943787893",
       "20.000434316198074", "0.043209437878931674", "-116.96709051876088", "-86.96709051876088",
       "-136.96709051876087", "-106.96709051876088"},
      {"a tiny NF and the smallest Single bandwidth", 1336, 1e-300, 1.401298464324817e-45, -1e307,
       "-3006.3778431130054", "1336", "4342.377843113005", "0", "713.465306460668", "743.465306460668",
       "-1e+307", "-1e+307"},
      {"a denormal NF: its tiny addition still shows", -155, 1e-320, 10, 10, "-3206.377891462486",
       "-155", "3051.377891462486", "3.162242455108883e-305", "-319", "-289", "-309", "-279"},
      {"the input limits: every figure finite", -990, receiver_input_limit_db, 3.4028234663852886e+38,
       receiver_input_limit_db, "1e+307", "1e+307", "-1e+307", "1e+307", "1e+307", "1e+307", "2e+307",
       "2e+307"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReceiverFigures r = receiver_figures(c.fa_db, c.nf_db, c.bandwidth_khz, c.snr_db);
    EXPECT_EQ(text(receiver_own_noise_db(c.nf_db)), c.own);
    EXPECT_EQ(text(r.operating_noise_factor_db), c.f);
    EXPECT_EQ(text(operating_noise_factor_db(c.fa_db, c.nf_db)), c.f);
    if (c.margin) {
      EXPECT_EQ(text(r.margin_db), c.margin);
      EXPECT_EQ(text(external_noise_margin_db(c.fa_db, c.nf_db)), c.margin);
    } else {
      EXPECT_NEAR(*r.margin_db, 2.2326604082722390e-16, 1e-30);
    }
    EXPECT_EQ(text(r.receiver_degradation_db), c.degradation);
    EXPECT_EQ(text(r.noise_floor_dbw), c.floor_dbw);
    EXPECT_EQ(text(r.noise_floor_dbm), c.floor_dbm);
    EXPECT_EQ(text(r.signal_dbw), c.signal_dbw);
    EXPECT_EQ(text(r.signal_dbm), c.signal_dbm);
  }
}

// A seeded sweep over the model's range of Fa and the noise figures people
// use, against the same formulas in 80-bit long double with the C library's
// functions (about 2^-11 of a double's ulp apart): within an ulp, the margin
// within the long double's error, and the degradation never negative.
TEST(ReceiverFigures, SweepAgainstTheLongDoubleFormulas) {
  if (std::numeric_limits<long double>::digits < 64) GTEST_SKIP() << "long double is no wider than double";
  std::mt19937_64 random(20260101);
  std::uniform_real_distribution<double> fa_range(-1100, 1400), nf_range(1e-6, 60);
  auto within_an_ulp = [](double got, long double want) {
    const auto w = static_cast<double>(want);
    return got == w || got == std::nextafter(w, INFINITY) || got == std::nextafter(w, -INFINITY);
  };
  for (int i = 0; i < 20000; ++i) {
    const double fa = i % 2 ? fa_range(random) : fa_range(random) / 40;
    const double nf = i % 3 ? nf_range(random) : nf_range(random) / 1000;
    const long double c = std::log(10.0L) / 10;
    const long double own = 10 * std::log10(std::expm1(c * nf));
    const long double hi = std::max<long double>(fa, own), lo = std::min<long double>(fa, own);
    const long double f = hi + 10 * std::log1p(std::exp(c * (lo - hi))) / std::log(10.0L);
    const ReceiverFigures r = receiver_figures(fa, nf, 10);
    SCOPED_TRACE(testing::Message() << "Fa " << fa << " NF " << nf);
    ASSERT_TRUE(within_an_ulp(*receiver_own_noise_db(nf), own));
    ASSERT_TRUE(within_an_ulp(r.operating_noise_factor_db, f));
    // The margin cancels where Fa is near the own noise: to the long
    // double's precision of the two.
    ASSERT_TRUE(within_an_ulp(*r.margin_db, fa - own) ||
                std::fabs(*r.margin_db - (fa - own)) <= 0x1p-60L * std::max<long double>(std::fabs(fa), std::fabs(own)));
    ASSERT_GE(r.receiver_degradation_db, 0);
  }
}

TEST(ReceiverFigures, DecilesPerEnvironment) {
  struct Case {
    int row;
    bool spread;
    double upper_db, lower_db;
  };
  const Case cases[] = {
      {1, true, 11.0, 6.7},  // business
      {2, true, 10.6, 5.3},  // residential
      {3, true, 9.2, 4.6},   // rural
      {4, false, 0, 0},      // quiet rural: none
      {5, true, 2.0, 2.0},   // galactic
  };
  const double fa_db = 21.4;
  const double nf_db = 15;
  const double own_db = *receiver_own_noise_db(nf_db);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const DecileFigures d = decile_figures(c.row, fa_db, nf_db);
    const DecileFigures without_nf = decile_figures(c.row, fa_db);
    const DecileFigures nf_0 = decile_figures(c.row, fa_db, 0.0);
    EXPECT_FALSE(without_nf.upper_margin_db || without_nf.lower_margin_db);
    EXPECT_FALSE(nf_0.upper_margin_db || nf_0.lower_margin_db);
    if (!c.spread) {
      EXPECT_FALSE(decile_spread(c.row));
      EXPECT_FALSE(d.upper_noise_factor_db || d.lower_noise_factor_db || d.upper_margin_db ||
                   d.lower_margin_db);
      EXPECT_FALSE(without_nf.upper_noise_factor_db || without_nf.lower_noise_factor_db);
      continue;
    }
    ASSERT_TRUE(d.upper_noise_factor_db && d.lower_noise_factor_db);
    ASSERT_TRUE(d.upper_margin_db && d.lower_margin_db);
    EXPECT_EQ(*d.upper_noise_factor_db, fa_db + c.upper_db);
    EXPECT_EQ(*d.lower_noise_factor_db, fa_db - c.lower_db);
    // The margin at a decile is the decile's noise factor over the same
    // own noise (the own noise of NF 15 dB is 14.86 dB, so no cancellation).
    EXPECT_NEAR(*d.upper_margin_db, fa_db + c.upper_db - own_db, 1e-13);
    EXPECT_NEAR(*d.lower_margin_db, fa_db - c.lower_db - own_db, 1e-13);
    EXPECT_EQ(without_nf.upper_noise_factor_db, d.upper_noise_factor_db);
  }
  EXPECT_THROW(decile_spread(0), std::out_of_range);
  EXPECT_THROW(decile_figures(6, fa_db), std::out_of_range);
}

// The functions underneath, against 100-digit values split into two
// doubles: within 2^-100 of the value, in the ranges where their precision
// matters (near 0 for expm1 and log1p, the ends of the exponent range).
TEST(DoubleDouble, ExpAndLogToAbout106Bits) {
  using Function = dd::DoubleDouble (*)(dd::DoubleDouble);
  struct Case {
    const char* name;
    Function function;
    double x;
    dd::DoubleDouble want;
  };
  const Case cases[] = {
      {"log", &dd::log, 5e-324, {-0x1.74385446d71c3p+9, -0x1.8e569fa8ee781p-45}},
      {"log", &dd::log, 1e-300, {-0x1.5963447f87fb5p+9, -0x1.aa670d35324e6p-46}},
      {"log", &dd::log, 0.5, {-0x1.62e42fefa39efp-1, -0x1.abc9e3b39803fp-56}},
      {"log", &dd::log, 1.0000000000000002, {0x1.fffffffffffffp-53, 0x1.5555555555554p-158}},
      {"log", &dd::log, 3.0, {0x1.193ea7aad030bp+0, -0x1.a256f99caabebp-54}},
      {"log", &dd::log, 1e+300, {0x1.5963447f87fb5p+9, 0x1.abccc0710fcd4p-46}},
      {"log1p", &dd::log1p, 0x1p-60, {0x1.0000000000000p-60, -0x1.0000000000000p-121}},
      {"log1p", &dd::log1p, 1e-300, {0x1.56e1fc2f8f359p-997, 0}},
      {"log1p", &dd::log1p, -0.25, {-0x1.269621134db92p-2, -0x1.e0efadd9db02bp-56}},
      {"log1p", &dd::log1p, 0.5, {0x1.9f323ecbf984cp-2, -0x1.a92e513217f5cp-59}},
      {"log1p", &dd::log1p, 100.0, {0x1.275e2271bba31p+2, -0x1.071c9869ac045p-52}},
      {"exp", &dd::exp, -300.0, {0x1.245639c3a49f7p-433, 0x1.2f081eb716d99p-487}},
      {"exp", &dd::exp, -1e-20, {0x1.0000000000000p+0, -0x1.79ca10c924223p-67}},
      {"exp", &dd::exp, 0.3, {0x1.599058c8c1a96p+0, -0x1.b3ae34963b3d0p-54}},
      {"exp", &dd::exp, 709.0, {0x1.d422d2be5dc9bp+1022, -0x1.916aa7a2c8d07p+967}},
      {"expm1", &dd::expm1, 1e-20, {0x1.79ca10c924223p-67, 0x1.16c262777579cp-134}},
      {"expm1", &dd::expm1, -0.3, {-0x1.0966f2c7907f6p-2, -0x1.0a730392f0d98p-59}},
      {"expm1", &dd::expm1, 0.34, {0x1.9eaa94c8422f5p-2, 0x1.c3d5bec86aa25p-56}},
      {"expm1", &dd::expm1, 5.0, {0x1.26d389970338fp+7, 0x1.f66faad9235acp-49}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << "(" << c.x << ")");
    const dd::DoubleDouble got = c.function({c.x, 0});
    EXPECT_EQ(got.hi, c.want.hi);
    EXPECT_LE(std::fabs(dd::subtract(got, c.want).hi), 0x1p-100 * std::fabs(c.want.hi));
  }
  // The ends: e^x underflows to 0, and the smallest results are denormal.
  EXPECT_EQ(dd::exp({-746, 0}).hi, 0);
  EXPECT_EQ(dd::exp({-745, 0}).hi, 0x1p-1074);
}

// The cheap rounding of a sum leaves to the exact one what lies at or within
// its error bound of a half-way point, and those the exact way rounds as the
// sum is: ties to even, a term far below the others deciding a tie. Where the
// cheap one decides, it is the exact one's double, over seeded sums of mixed
// sizes and cancellations; nearly every such sum is decided.
TEST(DoubleDouble, RoundedSumCheapWhereItCanDecideExactWhereNot) {
  struct Case {
    std::initializer_list<double> terms;
    double want;
  };
  const Case undecided[] = {
      {{1, 0x1p-53}, 1},                                 // a tie: to even
      {{1, 0x1p-53, 0x1p-300}, 0x1.0000000000001p0},     // just above the tie
      {{1, 0x1p-53, -0x1p-300}, 1},                      // just below it
      {{0x1.0000000000001p0, 0x1p-53}, 0x1.0000000000002p0},  // a tie up to even
      {{1, -0x1p-54, -0x1p-400}, 0x1.fffffffffffffp-1},  // below a power of two
      {{-3, 0x1p-52, -0x1p-200, 0x1p-500}, -3},
      {{0.1, -0.1}, 0},                                  // 0 has a sign
      {{-0.0, -0.0}, -0.0},
      {{}, 0},
  };
  for (const Case& c : undecided) {
    SCOPED_TRACE(testing::Message() << "sum of " << c.terms.size() << " terms, want " << c.want);
    EXPECT_FALSE(dd::cheap_rounding(dd::partial_sum(c.terms)).has_value());
    const double got = dd::rounded_sum(c.terms);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(std::signbit(got), std::signbit(c.want));
  }

  std::mt19937_64 random(34);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> exponent(-80, 80);
  std::uniform_int_distribution<int> terms(1, 6);
  for (int i = 0; i < 100000; ++i) {
    std::array<double, 12> t{};
    const int n = terms(random);
    for (int k = 0; k < n; ++k) t[k] = std::ldexp(unit(random), exponent(random));
    // The same terms again, cancelling or far below.
    for (int k = 0; k < n; ++k) t[n + k] = (k % 2 == 0 ? -t[k] : t[k] * 0x1p-60);
    const dd::PartialSum first = dd::partial_sum({t[0], t[1], t[2], t[3], t[4], t[5]});
    const dd::PartialSum all = dd::with_terms(first, {t[6], t[7], t[8], t[9], t[10], t[11]});
    const double exact =
        dd::exactly_rounded_sum({t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11]});
    const std::optional<double> cheap = dd::cheap_rounding(all);
    if (cheap) {
      ASSERT_EQ(*cheap, exact) << i;
    }
    ASSERT_EQ(dd::rounded(all), exact) << i;
    ASSERT_EQ(dd::rounded(first), dd::exactly_rounded_sum({t[0], t[1], t[2], t[3], t[4], t[5]})) << i;
  }
  // Sums as the figures' are (double-double dB values, a bandwidth, offsets):
  // the cheap rounding decides nearly all of them.
  std::uniform_real_distribution<double> db(-300, 300);
  int decided = 0;
  constexpr int figures = 100000;
  for (int i = 0; i < figures; ++i) {
    const double a = db(random), b = db(random), c = db(random);
    const dd::PartialSum sum = dd::partial_sum({a, a * 0x1p-54, b, b * -0x1p-55, c, c * 0x1p-56, -174, 30});
    const std::optional<double> cheap = dd::cheap_rounding(sum);
    if (!cheap) continue;
    ++decided;
    ASSERT_EQ(*cheap, dd::exactly_rounded_sum({a, a * 0x1p-54, b, b * -0x1p-55, c, c * 0x1p-56, -174, 30})) << i;
  }
  EXPECT_GT(decided, figures * 99 / 100);
}

// The system behind losses, checked against 60-digit decimal values of
// f = fa + (fc - 1) + lc (ft - 1) + lc lt (fr - 1) written out by hand.
TEST(SystemFigures, LossesAndTemperaturesAgainstTheFormula) {
  struct Case {
    const char* what;
    double fa_db, nf_db;
    Losses losses;
    const char *own, *f;
  };
  const Case cases[] = {
      // lc 3 dB at T0 with no line: f = fa + lc fr - 1, lc = 1.995.
      {"antenna circuit 3 dB at 290 K", 20, 6, {3, 290, 0, 290}, "8.415648261173201", "20.291535095138908"},
      // At 0 K the loss adds no noise of its own and only scales the receiver's.
      {"antenna circuit 3 dB at 0 K", 10, 6, {3, 0, 0, 290}, "7.743724225081849", "12.027067725070715"},
      // No loss: the temperatures are nothing, the figures today's.
      {"no loss, any temperature", 10, 6, {0, 5000, 0, 0}, "4.743724225081849", "11.133105489039925"},
      {"no receiver noise and a lossless cold line: nothing of its own", 10, 0, {0, 290, 4, 0}, "none", "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<dd::DoubleDouble> own = system_own_noise_db(c.nf_db, c.losses);
    EXPECT_EQ(own ? text(dd::rounded_sum({own->hi, own->lo})) : "none", c.own);
    const ReceiverNoise noise = receiver_noise(c.nf_db, 10.0, c.losses, false);
    EXPECT_EQ(text(receiver_figures(c.fa_db, noise, 10).operating_noise_factor_db), c.f);
  }
  // The loss formula written independently, in long double, for the 3 dB case.
  const long double lc = std::pow(10.0L, 0.3L), fr = std::pow(10.0L, 0.6L), fa = 100.0L;
  const long double f = fa + lc * fr - 1;
  EXPECT_NEAR(receiver_figures(20, receiver_noise(6, 10.0, {3, 290, 0, 290}, false), 10).operating_noise_factor_db,
              static_cast<double>(10 * std::log10(f)), 1e-13);
}

TEST(SystemFigures, NoiseTemperatureAndTheLargestReceiver) {
  // T = T0 f: Fa 0 dB, NF 3 dB behind a 1 dB line at 150 K.
  const ReceiverNoise noise = receiver_noise(3, 10.0, {0, 290, 1, 150}, true);
  EXPECT_EQ(text(receiver_figures(0, noise, 10).system_noise_temperature_k), "692.1975074865949");
  EXPECT_FALSE(receiver_figures(0, receiver_noise(3, 10.0), 10).system_noise_temperature_k) << "asked for only";
  EXPECT_FALSE(receiver_figures(0, receiver_noise(4000, 10.0, {}, true), 10).system_noise_temperature_k)
      << "beyond the largest double";
  // F = 3050 dB exactly (fa = 1, fr - 1 = 10^305): T0 f is still a double.
  EXPECT_EQ(text(receiver_figures(0, receiver_noise(3050, 10.0, {}, true), 10).system_noise_temperature_k),
            "2.9e+307")
      << "near the largest double";

  struct Case {
    const char* what;
    double fa_db, limit_db;
    Losses losses;
    const char* nf;
  };
  const Case cases[] = {
      {"1 dB and 2 dB losses at T0", 20, 1, {1, 290, 2, 290}, "11.29631842314559"},
      // fa (10^0.1 - 1) = 0.82 but the 10 dB loss alone adds 9.
      {"a loss that no receiver can make up", 5, 1, {10, 290, 0, 290}, "none"},
      // Without losses the answer is fr - 1 = fa (10^(D/10) - 1): F - Fa = D.
      {"no losses: F - Fa = D exactly where fr = 1 + fa (10^(D/10) - 1)", 0, 3.0102999566398120, {}, "3.010299956639812"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text(max_receiver_nf_db(c.fa_db, degradation_limit(c.limit_db, c.losses))), c.nf);
  }
  // The largest receiver found degrades by the limit, as the forward figures say.
  const Losses losses{2, 300, 1.5, 250};
  const double nf = *max_receiver_nf_db(25, degradation_limit(2, losses));
  EXPECT_NEAR(receiver_figures(25, receiver_noise(nf, 10.0, losses, false), 10).receiver_degradation_db, 2, 1e-12);
}

}  // namespace
}  // namespace kelvo
