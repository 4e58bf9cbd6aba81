// Writes every receiver figure for each line "FA NF BANDWIDTH SNR" of standard
// input as the machine formats write doubles, so that the outputs of builds
// for different systems can be compared byte for byte (.ci/receiver_bytes.sh).
#include <charconv>
#include <iostream>
#include <optional>
#include <string>

#include "receiver/receiver_figures.h"

namespace {

void put(std::string& out, std::optional<double> v) {
  char buffer[32];
  if (!v) {
    out += " none";
    return;
  }
  out += ' ';
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, *v).ptr);
}

}  // namespace

int main() {
  double fa = 0, nf = 0, bandwidth = 0, snr = 0;
  std::string out;
  while (std::cin >> fa >> nf >> bandwidth >> snr) {
    const kelvo::ReceiverFigures r = kelvo::receiver_figures(fa, nf, bandwidth, snr);
    const kelvo::DecileFigures d = kelvo::decile_figures(1, fa, nf);
    for (const std::optional<double> v :
         {kelvo::receiver_own_noise_db(nf), std::optional(r.operating_noise_factor_db), r.margin_db,
          std::optional(r.receiver_degradation_db), std::optional(r.noise_floor_dbw), std::optional(r.noise_floor_dbm),
          std::optional(r.signal_dbw), std::optional(r.signal_dbm), d.upper_margin_db, d.lower_margin_db})
      put(out, v);
    out += '\n';
  }
  std::cout << out;
  return std::cout ? 0 : 1;
}
