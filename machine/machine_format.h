// The machine formats of sweep records: CSV (RFC 4180: a header row, CR LF
// line ends, no field needs quoting), TSV (one header row, tabs, LF) and JSON
// Lines (one object per point and line, the header's names as keys). Values,
// not screen text: a stored Single is written as the shortest decimal that
// reads back to the same float, an unstored Extended figure (the noise
// factor, the signal for 10 dB S/N) rounded to a double and written the same
// way; the in-range flags as true or false; the deciles and the receiver's
// figures as the record holds them. A figure that does not exist (quiet
// rural has no decile spread) is an empty field in CSV and TSV and null in
// JSON. Pure functions that append text; writing it out is the caller's.
//
// Columns, in the order of the column table (columns()): the point's; for
// each environment chosen (sweep::environments) its own, prefixed with its
// key, and with a receiver its receiver columns; with the report the
// report's. The margins have no finite value at NF 0 dB and are then empty
// or null.
//
// The table format (machine/table_format.h) takes the same layout and the
// same records, laid out for a person to read; these functions hand it on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sweep/environments.h"
#include "sweep/point_record.h"
#include "text/decimal_text.h"

namespace kelvo::machine {

enum class Format { csv, tsv, json, table };

struct Layout {
  Format format = Format::csv;
  bool with_report = false;    // the report's columns follow the environments'
  bool with_receiver = false;  // each environment's receiver columns
  sweep::EnvironmentSet environments = sweep::all_environments;  // those written
  sweep::Receiver receiver{};  // with_receiver: its entries, for the table's headings
  // Each environment's system noise temperature (with a receiver) and its
  // largest receiver noise figure for a degradation limit.
  bool with_temperature = false;
  bool with_max_receiver_nf = false;
  Losses losses{};  // for the table's headings
  double max_degradation_db = 0;
};

// One field's value as a column reads it from a record.
struct Value {
  enum class Kind { single, real, flag, absent };
  Kind kind = Kind::absent;
  Single single = 0;
  double real = 0;
  bool flag = false;
};

enum class ColumnGroup { point, environment, receiver, temperature, degradation_limit, report };

// A column of the table. The name of an environment or receiver column
// follows the environment's key; environment is the row's index (0..4) for
// those and unused for the others.
struct Column {
  ColumnGroup group;
  std::string_view name;
  std::string_view unit;  // empty for a flag
  Value::Kind kind;       // of every value but an absent one
  Value (*value)(const sweep::PointRecord& record, std::size_t environment);
};

// Every column, by group in the order written, in order within each group.
std::span<const Column> columns();

// A layout's columns in the order written, each with its environment's index
// and its field's name (the header's, and the JSON key).
struct LaidColumn {
  const Column* column;
  std::size_t environment;
  std::string name;
};
std::vector<LaidColumn> laid_columns(const Layout& layout);

// The most one record of this layout appends, so that a buffer reserved for
// n records never grows while they are appended.
std::size_t record_capacity(const Layout& layout);

// The header row; JSON Lines and the table have none and append nothing.
void append_header(std::string& out, const Layout& layout);

// Writes the records of one layout one after another, with the fields' keys
// and separators laid out once, and each field's text kept for the next
// record, which often has the same value (a sweep's bandwidth, the report's
// figures of its noise entry). Appends what append_record appends, without
// allocating once out has room for a record (record_capacity). A record
// without report figures or receiver figures under a layout with them is a
// caller error.
class RecordFormatter {
 public:
  explicit RecordFormatter(const Layout& layout);
  void append(std::string& out, const sweep::PointRecord& record);

  // The same text written at at, for a layout other than the table: at has
  // record_room(layout) bytes of room, of which the record takes at most
  // record_capacity(layout) (a number's text is copied with its field's whole
  // room). Returns the end of the record's text.
  char* write(char* at, const sweep::PointRecord& record);

 private:
  struct Field {
    const Column* column;
    std::size_t environment;
    std::string lead;  // the separator, or what opens the line, and the key in JSON
    // The kind and bits of the last number written (absent before one),
    // whose text is text.
    Value::Kind last_kind;
    std::uint64_t last_bits;
    std::array<char, text::decimal_room> text;
    std::uint8_t length;
  };
  template <typename Number>
  static char* number(Field& field, char* at, Value::Kind kind, Number x);

  Layout layout_;
  std::vector<Field> fields_;
  std::string end_;          // what closes the line
  std::vector<char> line_;   // a record's room
};

// The room RecordFormatter::write needs for one record.
std::size_t record_room(const Layout& layout);

// One record, as a RecordFormatter of its own appends it.
void append_record(std::string& out, const Layout& layout, const sweep::PointRecord& record);

}  // namespace kelvo::machine
