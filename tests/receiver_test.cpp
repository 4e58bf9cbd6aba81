// Receiver figures: the operating noise factor and the margin against
// hand-worked values, the floor and the signal for a S/N, the decile table.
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
    // The margin's sign tells who dominates: positive when the site does.
    const double margin = external_noise_margin_db(c.fa_db, c.nf_db);
    EXPECT_EQ(margin, c.fa_db - c.nf_db);
  }
  EXPECT_GT(external_noise_margin_db(21.4, 6), 0);
  EXPECT_LT(external_noise_margin_db(-3.6, 6), 0);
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
  EXPECT_EQ(r.margin_db, 34);

  // The floor follows F, not Fa: equal figures of 20 dB in 2.5 kHz.
  const ReceiverFigures s = receiver_figures(20, 20, 2.5, 6);
  EXPECT_NEAR(s.noise_floor_dbw, 22.988530764097067 + 33.979400086720375 - 204, 1e-12);
  EXPECT_NEAR(s.signal_dbm, s.noise_floor_dbw + 6 + 30, 1e-12);
  EXPECT_EQ(s.margin_db, 0);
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
    EXPECT_EQ(*d.upper_margin_db, fa_db + c.upper_db - nf_db);
    EXPECT_EQ(*d.lower_margin_db, fa_db - c.lower_db - nf_db);
    EXPECT_EQ(without_nf.upper_noise_factor_db, d.upper_noise_factor_db);
  }
  EXPECT_THROW(decile_spread(0), std::out_of_range);
  EXPECT_THROW(decile_figures(6, fa_db), std::out_of_range);
}

}  // namespace
}  // namespace kelvo
