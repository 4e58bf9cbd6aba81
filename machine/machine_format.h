// The machine formats of a point's figures: CSV (RFC 4180: a header row,
// CR LF line ends, no field needs quoting), TSV (one header row, tabs, LF)
// and JSON Lines (one object per point and line, the header's names as keys).
// Values, not screen text: a stored Single is written as the shortest decimal
// that reads back to the same float, an unstored Extended figure (the noise
// factor, the signal for 10 dB S/N) rounded to a double and written the same
// way; the in-range flags as true or false. The deciles and the receiver's
// figures are worked from those values (receiver_figures.h): the noise factor
// as written, the bandwidth as the Single stored. A figure that does not
// exist (quiet rural has no decile spread, no margin at NF 0) is an empty field in CSV
// and TSV and null in JSON. Pure functions that append text; writing it out
// is the caller's.
//
// Columns, in order: frequency_mhz, bandwidth_khz; for each environment
// (business, residential, rural, quiet_rural, galactic) <env>_density_dbw_hz,
// <env>_noise_dbw, <env>_noise_factor_db, <env>_in_range,
// <env>_upper_decile_db, <env>_lower_decile_db and with a receiver
// <env>_operating_noise_factor_db, <env>_margin_db,
// <env>_upper_decile_margin_db, <env>_lower_decile_margin_db,
// <env>_receiver_degradation_db, <env>_noise_floor_dbw, <env>_noise_floor_dbm, <env>_signal_dbw,
// <env>_signal_dbm; with the report noise_density_dbw_hz, noise_factor_db,
// bandwidth_db, noise_power_dbw, noise_power_dbm, noise_uv, signal_uv,
// field_strength_uv_m, field_strength_dbuv_m, power_density_mw_m2,
// power_density_dbm_m2.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "calc/point_figures.h"
#include "receiver/receiver_figures.h"

namespace kelvo::machine {

enum class Format { csv, tsv, json };

// The receiving system the receiver columns describe.
struct Receiver {
  double noise_figure_db = 0;  // >= 0
  double snr_db = default_snr_db;  // for the signal columns
};

struct Layout {
  Format format = Format::csv;
  bool with_report = false;  // the report's columns follow the table's
  std::optional<Receiver> receiver;  // each environment's receiver columns
};

// The most one record of this layout appends, so that a buffer reserved for
// n records never grows while they are appended.
std::size_t record_capacity(const Layout& layout);

// The header row; JSON Lines has none and appends nothing.
void append_header(std::string& out, const Layout& layout);

// One record for the point. Appends without allocating once out has room for
// a record (record_capacity). A point without report figures under a layout
// with them is a caller error.
void append_record(std::string& out, const Layout& layout, const SweepPoint& point);

}  // namespace kelvo::machine
