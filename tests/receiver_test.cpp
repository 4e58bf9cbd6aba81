// Receiver figures: the operating noise factor, the margin against the
// receiver's own noise and the degradation against hand-worked values, the floor and the signal for a S/N, the decile table.
#include "receiver/receiver_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace kelvo {
namespace {

TEST(ReceiverFigures, OperatingNoiseFactorAndMargin) {
  struct Case {
    double fa_db, nf_db;
    double f_db;  // 10*log10(fa + fr - 1), worked with the ratios
  };
  const Case cases[] = {
      // A noiseless receiver leaves the site's noise factor, also below kT0.
      {21.4, 0, 21.4},
      {-3.6, 0, -3.6},
      {0, 0, 0},
      // Equal figures: Fa + 10*log10(2 - 1/fa), towards +3.0103 dB as fa grows.
      {10, 10, 12.787536009528289},
      {20, 20, 22.988530764097067},
      {120, 120, 123.01029995663764},
      // Far above the receiver the site's noise stands alone, and the
      // other way round.
      {60, 10, 60.00003908632748},
      {5, 30, 30.009380514573877},
      {-3.6, 6, 5.337196473615313},
      // Where the ratios overflow a double the figures still come out.
      {5000, 10, 5000},
      {5000, 5000, 5003.0102999566398},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Fa " << c.fa_db << " NF " << c.nf_db);
    EXPECT_NEAR(operating_noise_factor_db(c.fa_db, c.nf_db), c.f_db, 1e-12 * (1 + std::fabs(c.f_db)));
  }
}

// The margin sets the site's noise against the receiver's own, fr - 1 above
// kT0 (not against NF itself); the degradation is what the receiver adds to
// the site's noise. Values worked with 40-digit decimals.
TEST(ReceiverFigures, MarginAgainstTheReceiversOwnNoise) {
  struct Case {
    double nf_db;
    double own_db;  // 10*log10(fr - 1)
  };
  const Case cases[] = {
      {6, 4.743724225081849},
      {10 * std::log10(2.0), 0},  // fr = 2: the receiver adds kT0
      {40, 39.99956568380193},
      // Just above 0 dB, where fr - 1 is formed without cancellation.
      {1e-6, -66.37784261300536},
      // Far above, where fr overflows a double.
      {5000, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nf_db);
    ASSERT_TRUE(receiver_own_noise_db(c.nf_db));
    EXPECT_NEAR(*receiver_own_noise_db(c.nf_db), c.own_db, 1e-13 * (1 + std::fabs(c.own_db)));
    EXPECT_NEAR(*external_noise_margin_db(21.4, c.nf_db), 21.4 - c.own_db, 1e-12 * (1 + std::fabs(c.own_db)));
  }
  // A noiseless receiver adds no noise of its own: no finite margin, and the
  // floor is the site's alone.
  EXPECT_FALSE(receiver_own_noise_db(0));
  EXPECT_FALSE(receiver_figures(21.4, 0, 10).margin_db);
  EXPECT_EQ(receiver_figures(21.4, 0, 10).receiver_degradation_db, 0);

  // Site and receiver alike (fa = fr - 1): margin 0, the floor 3.01 dB above
  // the site's noise.
  const double fa_db = *receiver_own_noise_db(6);
  const ReceiverFigures alike = receiver_figures(fa_db, 6, 10);
  EXPECT_NEAR(*alike.margin_db, 0, 1e-14);
  EXPECT_NEAR(alike.receiver_degradation_db, 10 * std::log10(2.0), 1e-13);
  // Far above the receiver the site's noise stands nearly alone; far below,
  // F tends to the receiver's own noise and the degradation makes up the rest.
  EXPECT_NEAR(receiver_figures(60, 6, 10).receiver_degradation_db, 1.2946610617e-5, 1e-14);
  EXPECT_NEAR(receiver_figures(-40, 6, 10).receiver_degradation_db, 44.743869906649, 1e-11);
}

TEST(ReceiverFigures, FloorAndSignalInTheBandwidth) {
  // Fa 34 dB and NF 0 in 10 kHz: -204 + 34 + 40 = -130 dBW, the report's
  // noise for the worked example; 10 dB S/N needs -120 dBW.
  const ReceiverFigures r = receiver_figures(34, 0, 10);
  EXPECT_NEAR(r.operating_noise_factor_db, 34, 1e-12);
  EXPECT_NEAR(r.noise_floor_dbw, -130, 1e-12);
  EXPECT_NEAR(r.noise_floor_dbm, -100, 1e-12);
  EXPECT_NEAR(r.signal_dbw, -120, 1e-12);
  EXPECT_NEAR(r.signal_dbm, -90, 1e-12);
  EXPECT_FALSE(r.margin_db);  // NF 0: the receiver adds no noise of its own

  // The floor follows F, not Fa: equal figures of 20 dB in 2.5 kHz.
  const ReceiverFigures s = receiver_figures(20, 20, 2.5, 6);
  EXPECT_NEAR(s.noise_floor_dbw, 22.988530764097067 + 33.979400086720375 - 204, 1e-12);
  EXPECT_NEAR(s.signal_dbm, s.noise_floor_dbw + 6 + 30, 1e-12);
  EXPECT_NEAR(*s.margin_db, 20 - 19.956351945975499, 1e-12);  // fr - 1 = 99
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const DecileFigures d = decile_figures(c.row, fa_db, nf_db);
    const DecileFigures without_nf = decile_figures(c.row, fa_db);
    EXPECT_FALSE(without_nf.upper_margin_db || without_nf.lower_margin_db);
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
    EXPECT_EQ(*d.upper_margin_db, fa_db + c.upper_db - *receiver_own_noise_db(nf_db));
    EXPECT_EQ(*d.lower_margin_db, fa_db - c.lower_db - *receiver_own_noise_db(nf_db));
    EXPECT_FALSE(decile_figures(c.row, fa_db, 0).upper_margin_db);  // NF 0: no margin
    EXPECT_EQ(without_nf.upper_noise_factor_db, d.upper_noise_factor_db);
  }
  EXPECT_THROW(decile_spread(0), std::out_of_range);
  EXPECT_THROW(decile_figures(6, fa_db), std::out_of_range);
}

}  // namespace
}  // namespace kelvo
