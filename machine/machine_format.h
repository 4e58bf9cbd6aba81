// The machine formats of a point's figures: CSV (RFC 4180: a header row,
// CR LF line ends, no field needs quoting), TSV (one header row, tabs, LF)
// and JSON Lines (one object per point and line, the header's names as keys).
// Values, not screen text: a stored Single is written as the shortest decimal
// that reads back to the same float, an unstored Extended figure (the noise
// factor, the signal for 10 dB S/N) rounded to a double and written the same
// way; the in-range flags as true or false. Pure functions that append text;
// writing it out is the caller's.
//
// Columns, in order: frequency_mhz, bandwidth_khz; for each environment
// (business, residential, rural, quiet_rural, galactic) <env>_density_dbw_hz,
// <env>_noise_dbw, <env>_noise_factor_db, <env>_in_range; with the report
// noise_density_dbw_hz, noise_factor_db, bandwidth_db, noise_power_dbw,
// noise_power_dbm, noise_uv, signal_uv, field_strength_uv_m,
// field_strength_dbuv_m, power_density_mw_m2, power_density_dbm_m2.
#pragma once

#include <string>

#include "calc/point_figures.h"

namespace kelvo::machine {

enum class Format { csv, tsv, json };

struct Layout {
  Format format = Format::csv;
  bool with_report = false;  // the report's columns follow the table's
};

// The header row; JSON Lines has none and appends nothing.
void append_header(std::string& out, const Layout& layout);

// One record for the point. Appends without allocating once out has room for
// a record (a few hundred bytes). A point without report figures under a
// layout with them is a caller error.
void append_record(std::string& out, const Layout& layout, const SweepPoint& point);

}  // namespace kelvo::machine
