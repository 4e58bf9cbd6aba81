// The table format: sweep records laid out for a person at a terminal, one
// block per frequency within 80 columns. A block has a title line with the
// frequency and the bandwidth, a line per chosen environment (density, noise
// in the bandwidth, Fa, the deciles, whether the frequency is inside the
// stated range), with a receiver a second table (F, margin, degradation,
// noise floor, signal), with a density the report's figures, and a blank
// line. Headings carry the units.
//
// Figures are rounded to what the model means: dB, dBW and dBm to 0.1, the
// voltages, field strengths and power densities to 3 significant digits; a
// figure that does not exist is "-". The frequency and the bandwidth show 6
// significant digits, as do the receiver's NF and S/N. The machine formats keep the exact values; this one is
// for reading only. Pure functions that append text, like the machine
// formats' (machine/machine_format.h), which hand the table layout on here.
#pragma once

#include <cstddef>
#include <string>

#include "machine/machine_format.h"

namespace kelvo::machine {

// The most one block of this layout appends.
std::size_t table_record_capacity(const Layout& layout);

// One block for the record, under the layout's choice of environments,
// receiver and report.
void append_table_record(std::string& out, const Layout& layout, const sweep::PointRecord& record);

// x to 0.1 ("-156.4", never "-0.0"); beyond a magnitude of 1e9 as
// significant_text does.
std::string tenths_text(double x);

// x to 3 significant digits: plain from 0.001 to 999999 ("0.00123", "12.3",
// "123000"), in exponent form outside ("1.23e-15"); 0 as "0".
std::string significant_text(double x);

}  // namespace kelvo::machine
