// The C interface over the program's own steps. A request becomes the
// program's RunRequest through the command line's own option checks
// (cli::parse_options), its entries and layout through the functions the
// machine-format run uses (cli::sweep_entries, cli::machine_layout), its
// points through sweep::compute_records, and each figure is read from the
// record by the machine formats' column table (machine::laid_columns), so
// that a value here is the one the CSV writes, before it is written as text.
// Nothing computes a figure of its own.
#include "kelvo/kelvo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "calc/calculator.h"
#include "calc/error_places.h"
#include "cli/run_request.h"
#include "cli/sweep.h"
#include "machine/machine_format.h"
#include "platform/processors.h"
#include "platform/stream_display.h"
#include "platform/text_keyboard.h"
#include "runtime/arithmetic.h"
#include "sweep/point_record.h"
#include "text/decimal_text.h"

namespace kelvo::library {
namespace {

// As the program's sweep: at most this many workers, none for a short run.
constexpr unsigned max_workers = 8;
// Workers claim points in blocks of this size, and run sizes its pool by the number of blocks:
// 4096 points make one block and start no thread, 4097 make two.
constexpr std::size_t chunk_points = 4096;

std::string shortest(double value) {
  char text[text::decimal_room];
  return {text, text::write_shortest(std::begin(text), std::end(text), value)};
}

// Cuts to room - 1 bytes and always ends with a null: "abcdef" in a room of 4 becomes "abc". The
// room must be at least 1, since 0 - 1 wraps to a huge size.
void copy_text(char* to, std::size_t room, std::string_view text) {
  const std::size_t n = std::min(text.size(), room - 1);
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

void clear(kelvo_error* error) {
  if (error == nullptr) return;
  *error = kelvo_error{};
}

// Returns KELVO_INVALID even with no error to fill, so a caller can return it directly. Only the
// message is written: an index set beforehand, as kelvo_figures does, stays.
int refuse(kelvo_error* error, std::string line) {
  if (error != nullptr) {
    // The command line's line, without its "kelvo: " and its pointer to --help.
    constexpr std::string_view lead = "kelvo: ", help = " (try 'kelvo --help')";
    if (line.starts_with(lead)) line.erase(0, lead.size());
    if (line.ends_with(help)) line.erase(line.size() - help.size());
    copy_text(error->message, sizeof error->message, line);
  }
  return KELVO_INVALID;
}

// The request as the program takes it: its options as the command line's,
// with a frequency to make a machine-format run of it, checked as there;
// then the values themselves, exactly, in place of their decimal text.
struct Prepared {
  cli::RunRequest request;
  sweep::Entries entries;
  machine::Layout layout;
  std::vector<machine::LaidColumn> columns;
};

// Works in two passes. The doubles first go as text through parse_options, which yields the
// refusals and their wording; then the exact doubles replace the parsed ones. On a refusal
// prepared stays as it was. A null error gives the status alone.
int prepare(const kelvo_request& r, Prepared& prepared, kelvo_error* error) {
  std::vector<cli::OptionValue> options = {{"format", "csv"}, {"frequency", "1"},
                                           {"bandwidth", shortest(r.bandwidth_khz)}};
  if (r.with_noise) options.push_back({"noise", shortest(r.noise_dbw_hz)});
  if (r.with_receiver) options.push_back({"receiver-nf", shortest(r.receiver_nf_db)});
  if (r.with_snr) options.push_back({"snr", shortest(r.snr_db)});
  if (r.with_losses) {
    // Those that differ from the defaults, as a user would have typed them
    // (a refusal names the first), and at least one.
    const std::size_t before = options.size();
    const std::pair<const char*, double> losses[] = {{"antenna-loss", r.antenna_loss_db},
                                                     {"antenna-temperature", r.antenna_temperature_k},
                                                     {"line-loss", r.line_loss_db},
                                                     {"line-temperature", r.line_temperature_k}};
    const double defaults[] = {0, reference_temperature_k, 0, reference_temperature_k};
    // With line_loss_db at 1.5 and the other three at their defaults, only line-loss is added. A
    // NaN equals nothing, so it is passed on to the option check rather than taken for a default.
    for (std::size_t i = 0; i < std::size(losses); ++i)
      if (!(losses[i].second == defaults[i])) options.push_back({losses[i].first, shortest(losses[i].second)});
    // With all four at their defaults nothing was added above, yet the caller asked for losses.
    // One option with its default of zero lets the parse see that.
    if (options.size() == before) options.push_back({"antenna-loss", shortest(r.antenna_loss_db)});
  }
  if (r.with_max_degradation) options.push_back({"max-degradation", shortest(r.max_degradation_db)});
  if (r.environments != 0) {
    // 31 is the five low bits. A higher bit, such as 32, has no environment to select, so it is
    // refused rather than silently dropped.
    if ((r.environments & ~31u) != 0) return refuse(error, "unknown environment bits in the request");
    std::string names;
    // Both arms of the conditional yield names itself, so the key is appended to it, after a comma
    // unless it is the first. The value 5, bits 1 and 4, gives the first and third keys.
    for (std::size_t e = 0; e < sweep::environments.size(); ++e)
      if ((r.environments & (1u << e)) != 0) (names.empty() ? names : names += ",") += sweep::environments[e].key;
    options.push_back({"environment", names});
  }
  cli::ParsedCommandLine parsed = cli::parse_options(options);
  if (!parsed.usage_error.empty()) return refuse(error, parsed.usage_error);
  cli::RunRequest& request = parsed.request;
  // The values as given, not as their shortest decimal reads back.
  request.bandwidth->value = extended_from_double(r.bandwidth_khz);
  // Each optional is followed only under the flag that pushed its option, and after the parse has
  // succeeded. An option added above needs its exact value put back here too.
  if (r.with_noise) request.noise->value = extended_from_double(r.noise_dbw_hz);
  // fabs clears the sign, so -0.0 goes in as 0.0. The noise density and S/N keep theirs, as
  // negative decibels are ordinary there.
  if (r.with_receiver) request.receiver_nf_db->value = extended_from_double(std::fabs(r.receiver_nf_db));
  if (r.with_snr) request.snr_db->value = extended_from_double(r.snr_db);
  if (r.with_max_degradation) request.max_degradation_db->value = extended_from_double(r.max_degradation_db);
  if (r.with_losses)
    request.losses = Losses{.antenna_loss_db = std::fabs(r.antenna_loss_db),
                            .antenna_temperature_k = std::fabs(r.antenna_temperature_k),
                            .line_loss_db = std::fabs(r.line_loss_db),
                            .line_temperature_k = std::fabs(r.line_temperature_k)};
  prepared.request = std::move(request);
  prepared.entries = cli::sweep_entries(prepared.request);
  prepared.layout = cli::machine_layout(prepared.request);
  prepared.columns = machine::laid_columns(prepared.layout);
  return KELVO_OK;
}

// One value into its column's cell, as the column's type holds it.
void put(void* column, const machine::LaidColumn& laid, std::size_t row, const machine::Value& value) {
  using Kind = machine::Value::Kind;
  // The caller's array must have the element type that kelvo_column_type reports for the column,
  // as the casts here check nothing. In a number column, a value of another kind than the column's
  // becomes NaN.
  switch (laid.column->kind) {
    case Kind::single:
      static_cast<float*>(column)[row] =
          value.kind == Kind::single ? value.single : std::numeric_limits<float>::quiet_NaN();
      break;
    // A byte has no NaN, so a value that is no flag becomes 0, the same as false.
    case Kind::flag: static_cast<unsigned char*>(column)[row] = value.kind == Kind::flag && value.flag; break;
    default:
      static_cast<double*>(column)[row] =
          value.kind == Kind::real ? value.real : std::numeric_limits<double>::quiet_NaN();
      break;
  }
}

// The first failing point of a run spread over workers: the one of the
// lowest index, whichever worker met it first.
struct Failure {
  // Guards the writes to all the fields below. index is atomic as well because work reads it
  // without the lock; its largest value means no failure.
  std::mutex mutex;
  std::atomic<std::size_t> index{std::numeric_limits<std::size_t>::max()};
  sweep::PointFailure point{};
  bool out_of_memory = false;
};

// One run's shared state. The workers only read the first five fields and meet in next and
// failure. It lives on compute's stack, so run must join every thread before it returns.
struct Job {
  const Prepared* prepared;
  sweep::FrequencyGrid grid;
  StartSettings settings;
  void* const* columns;
  std::size_t points;
  std::atomic<std::size_t> next{0};
  Failure failure;
};

// Fills rows first to last - 1. Each record moves row on by one, so after a failure row is the
// failing point's index: ten records into the chunk at 4096 it is 4106. Chunks share no rows, so
// the cells need no lock.
void compute_chunk(Job& job, std::size_t first, std::size_t last) {
  const Prepared& p = *job.prepared;
  std::size_t row = first;
  const std::optional<sweep::PointFailure> failure = sweep::compute_records(
      job.grid, p.entries, job.settings, static_cast<std::int64_t>(first), static_cast<std::int64_t>(last),
      [&](const sweep::PointRecord& record) {
        for (std::size_t c = 0; c < p.columns.size(); ++c) {
          if (job.columns[c] == nullptr) continue;
          const machine::LaidColumn& laid = p.columns[c];
          put(job.columns[c], laid, row, laid.column->value(record, laid.environment));
        }
        ++row;
      });
  if (!failure) return;
  std::lock_guard lock(job.failure.mutex);
  if (row < job.failure.index) {
    job.failure.index = row;
    job.failure.point = *failure;
  }
}

// fetch_add gives every worker a different chunk, in ascending order. With a failure at 5000, the
// chunks at 0 and 4096 have already been claimed and run to their own end, while one at 8192 or
// later is not started once the failure is seen. So the lowest failing index is found with any
// number of workers.
void work(Job& job) {
  for (;;) {
    const std::size_t first = job.next.fetch_add(chunk_points);
    // Points past a failure are not wanted.
    if (first >= job.points || first > job.failure.index) return;
    try {
      compute_chunk(job, first, std::min(first + chunk_points, job.points));
    } catch (const std::bad_alloc&) {
      // An exception that left a thread's function would end the process. Index 0 makes the other
      // workers stop at their next claim and lets no point failure replace it.
      std::lock_guard lock(job.failure.mutex);
      job.failure.out_of_memory = true;
      job.failure.index = 0;
      return;
    }
  }
}

int run(Job& job, kelvo_error* error) {
  const std::size_t chunks = (job.points + chunk_points - 1) / chunk_points;
  // Rounded up, 10000 points are 3 chunks, so at most 3 workers are wanted, fewer if fewer
  // processors are usable. Zero points count as one chunk.
  const std::size_t wanted =
      std::min<std::size_t>({platform::usable_processors(), max_workers, std::max<std::size_t>(chunks, 1)});
  std::vector<std::thread> threads;
  if (wanted > 1) {
    try {
      while (threads.size() < wanted) threads.emplace_back(work, std::ref(job));
    } catch (const std::system_error&) {
      // As the program's sweep: the threads that started do the work.
    }
  }
  // Reached for a short run, and also when no thread could be started; otherwise the calling
  // thread only waits.
  if (threads.empty()) work(job);
  for (std::thread& thread : threads) thread.join();
  // Tested before the index, because running out of memory also sets index to 0 but need not leave
  // a point to report.
  if (job.failure.out_of_memory) return KELVO_NO_MEMORY;
  if (job.failure.index == std::numeric_limits<std::size_t>::max()) return KELVO_OK;
  if (error != nullptr) {
    const sweep::PointFailure& f = job.failure.point;
    error->number = static_cast<int>(f.error.number);
    error->place = f.error.place;
    error->index = job.failure.index;
    error->frequency_mhz = extended_to_double(f.frequency_mhz);
    copy_text(error->words, sizeof error->words, place_description(f.error.place));
    std::string line = sweep::point_failure_line(f);
    constexpr std::string_view lead = "kelvo: ";
    if (line.starts_with(lead)) line.erase(0, lead.size());
    copy_text(error->message, sizeof error->message, line);
  }
  return KELVO_RUN_ERROR;
}

int compute(const kelvo_request* request, const sweep::Range& range, std::size_t points, void* const* columns,
            kelvo_error* error, const Prepared& prepared) {
  Job job{.prepared = &prepared, .grid = sweep::frequency_grid(range), .settings = read_start_settings(),
          .columns = columns, .points = points, .next = {}, .failure = {}};
  (void)request;
  return run(job, error);
}

// Prepares the request anew for each query. The result points into columns, which the caller owns,
// so it holds only as long as that vector does.
const machine::LaidColumn* laid_column(const kelvo_request* request, std::size_t column,
                                       std::vector<machine::LaidColumn>& columns) {
  if (request == nullptr) return nullptr;
  Prepared prepared;
  if (prepare(*request, prepared, nullptr) != KELVO_OK || column >= prepared.columns.size()) return nullptr;
  columns = std::move(prepared.columns);
  return &columns[column];
}

}  // namespace
}  // namespace kelvo::library

using namespace kelvo;
using namespace kelvo::library;

extern "C" {

const char* kelvo_version(void) { return KELVO_VERSION; }

// Zeroing alone would not do: a temperature of 0 K differs from the default and would be sent as a
// given option once with_losses is set.
void kelvo_request_init(kelvo_request* request) {
  *request = kelvo_request{};
  request->snr_db = default_snr_db;
  request->antenna_temperature_k = reference_temperature_k;
  request->line_temperature_k = reference_temperature_k;
}

int kelvo_environments(const char* names, unsigned* environments, kelvo_error* error) try {
  clear(error);
  // As a machine-format run takes it, the one kind of run it goes with.
  const cli::OptionValue option[] = {
      {"format", "csv"}, {"frequency", "1"}, {"bandwidth", "1"}, {"environment", names == nullptr ? "" : names}};
  const cli::ParsedCommandLine parsed = cli::parse_options(option);
  if (!parsed.usage_error.empty()) return refuse(error, parsed.usage_error);
  unsigned bits = 0;
  // Rows count from 1 and bits from 0: rows 1 and 3 give 1 | 4 = 5, which prepare turns back into
  // the same two names.
  for (const int row : *parsed.request.environment_rows) bits |= 1u << (row - 1);
  *environments = bits;
  return KELVO_OK;
} catch (const std::bad_alloc&) {
  return KELVO_NO_MEMORY;
}

int kelvo_check_request(const kelvo_request* request, kelvo_error* error) try {
  clear(error);
  Prepared prepared;
  return prepare(*request, prepared, error);
} catch (const std::bad_alloc&) {
  return KELVO_NO_MEMORY;
}

size_t kelvo_column_count(const kelvo_request* request) try {
  Prepared prepared;
  if (request == nullptr || prepare(*request, prepared, nullptr) != KELVO_OK) return 0;
  return prepared.columns.size();
} catch (const std::bad_alloc&) {
  return 0;
}

// Returns the full length even when the copy is cut, so a result of size or more tells of a cut:
// 12 letters in a size of 8 give 7 and a null, and return 12.
size_t kelvo_column_name(const kelvo_request* request, size_t column, char* name, size_t size) try {
  std::vector<machine::LaidColumn> columns;
  const machine::LaidColumn* laid = laid_column(request, column, columns);
  if (laid == nullptr) return 0;
  if (name != nullptr && size > 0) copy_text(name, size, laid->name);
  return laid->name.size();
} catch (const std::bad_alloc&) {
  return 0;
}

// The text is reached through the column table, not held in the local vector. Only its start is
// returned, so a C caller relies on its ending with a null.
const char* kelvo_column_unit(const kelvo_request* request, size_t column) try {
  std::vector<machine::LaidColumn> columns;
  const machine::LaidColumn* laid = laid_column(request, column, columns);
  return laid == nullptr ? nullptr : laid->column->unit.data();
} catch (const std::bad_alloc&) {
  return nullptr;
}

int kelvo_column_type(const kelvo_request* request, size_t column) try {
  std::vector<machine::LaidColumn> columns;
  const machine::LaidColumn* laid = laid_column(request, column, columns);
  if (laid == nullptr) return -1;
  switch (laid->column->kind) {
    case machine::Value::Kind::single: return KELVO_SINGLE;
    case machine::Value::Kind::flag: return KELVO_FLAG;
    default: return KELVO_DOUBLE;
  }
} catch (const std::bad_alloc&) {
  return -1;
}

long kelvo_column_index(const kelvo_request* request, const char* name) try {
  Prepared prepared;
  if (request == nullptr || name == nullptr || prepare(*request, prepared, nullptr) != KELVO_OK) return -1;
  for (std::size_t c = 0; c < prepared.columns.size(); ++c)
    if (prepared.columns[c].name == name) return static_cast<long>(c);
  return -1;
} catch (const std::bad_alloc&) {
  return -1;
}

int kelvo_figures(const kelvo_request* request, const double* frequencies_mhz, size_t points, void* const* columns,
                  kelvo_error* error) try {
  clear(error);
  Prepared prepared;
  if (const int status = prepare(*request, prepared, error); status != KELVO_OK) return status;
  // After prepare, so that a bad request is refused even with no points, and before list.front(),
  // which needs an element.
  if (points == 0) return KELVO_OK;
  std::vector<Extended> list(points);
  // The whole list is checked before any point is computed, so a refused frequency leaves the
  // columns untouched.
  for (std::size_t i = 0; i < points; ++i) {
    const double f = frequencies_mhz[i];
    std::string why = std::isfinite(f) ? cli::listed_frequency_fault(extended_from_double(f)) : "not a number";
    if (!why.empty()) {
      if (error != nullptr) error->index = i;
      return refuse(error, "invalid frequency '" + shortest(f) + "' at index " + std::to_string(i) + ": " + why);
    }
    list[i] = extended_from_double(f);
  }
  const sweep::Range range{.from_mhz = list.front(), .to_mhz = list.back(),
                           .points = static_cast<std::int64_t>(points), .list = list};
  return compute(request, range, points, columns, error, prepared);
} catch (const std::bad_alloc&) {
  return KELVO_NO_MEMORY;
}

int kelvo_sweep(const kelvo_request* request, double from_mhz, double to_mhz, size_t points, void* const* columns,
                kelvo_error* error) try {
  clear(error);
  Prepared prepared;
  if (const int status = prepare(*request, prepared, error); status != KELVO_OK) return status;
  // One point has no span to divide, so it goes as a list of one; to_mhz is then ignored and not
  // checked.
  if (points == 1) {
    return kelvo_figures(request, &from_mhz, 1, columns, error);
  }
  // --sweep's own checks, on the ends' text; the grid then from the ends
  // themselves.
  const std::string text = shortest(from_mhz) + ":" + shortest(to_mhz) + ":" + std::to_string(points);
  // With 0.5, 30 and 100 the text is 0.5:30:100. It takes a parse of its own, because prepare's
  // options name a frequency instead.
  const cli::OptionValue sweep_option[] = {{"format", "csv"}, {"sweep", text},
                                           {"bandwidth", shortest(request->bandwidth_khz)}};
  const cli::ParsedCommandLine parsed = cli::parse_options(sweep_option);
  if (!parsed.usage_error.empty()) return refuse(error, parsed.usage_error);
  const sweep::Range range{.from_mhz = extended_from_double(from_mhz), .to_mhz = extended_from_double(to_mhz),
                           .points = static_cast<std::int64_t>(points), .list = {}};
  return compute(request, range, points, columns, error, prepared);
} catch (const std::bad_alloc&) {
  return KELVO_NO_MEMORY;
}

// On success *screen is the caller's to release with kelvo_free. A return of -1 means no memory,
// and *screen is then not set.
int kelvo_dialogue(const char* frequency, const char* bandwidth, const char* noise, char** screen,
                   size_t* screen_size) try {
  std::string input;
  for (const char* answer : {frequency, bandwidth, noise}) {
    // A null ends the input there, even if a later answer is given: "10", null, "5" types only the
    // 10.
    if (answer == nullptr) break;
    (input += answer) += '\n';
  }
  std::string text;
  int status = 0;
  {
    // The block ends the display before text is copied, so that whatever it may still write on
    // destruction is included.
    platform::PlainDisplay display(text);
    platform::TextKeyboard keyboard(input);
    status = run_calculator(display, keyboard, read_start_settings()).exit_status;
  }
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return -1;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  *screen = copy;
  if (screen_size != nullptr) *screen_size = text.size();
  return status;
} catch (const std::bad_alloc&) {
  return -1;
}

// Memory from kelvo_dialogue's malloc has to go back to the same C runtime, which may not be the
// caller's own.
void kelvo_free(void* memory) { std::free(memory); }

}  // extern "C"
