// The machine-format run: one point, or a sweep streamed in chunks. A sweep
// is a batch job: its points are independent (each is computed anew from its
// entries), so a pool of workers computes consecutive chunks, each on its own
// run and its own thread's arithmetic unit, while the calling thread writes
// the chunks out in order as they complete. Each chunk has a slot of its own
// in a ring of four per worker, whose buffers keep their capacity, so nothing
// is allocated per point and a sweep's memory stays within a few megabytes;
// a worker held up (by another process on its processor) holds up the writer
// and the others only once they have filled the ring.
// A point whose calculation raises an error ends the run after the records
// before it, with one line on standard error naming its frequency and the
// error.
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/program.h"
#include "cli/sweep.h"
#include "machine/machine_format.h"
#include "platform/atomic_write.h"
#include "platform/descriptor_write.h"
#include "platform/processors.h"
#include "platform/terminal.h"

namespace kelvo::cli {
namespace {

// A chunk's text stays within this many bytes (one record at least).
constexpr std::size_t chunk_bytes = 256 * 1024;
constexpr unsigned max_workers = 8;

struct MachineJob {
  sweep::FrequencyGrid grid;
  std::int64_t first_point = 0;  // the share's points, first_point .. end_point - 1
  std::int64_t end_point = 0;
  sweep::Entries entries;
  machine::Layout layout;
  StartSettings settings;
  std::int64_t chunk_points = 1;
  std::int64_t chunks = 0;
};

// The records of one chunk's points, up to the first that fails. Each on
// cache lines of its own: its worker appends to it while others append to
// their neighbours. Its condition is signalled when its chunk is computed
// (for the writer) and when it has been written (for the worker of the
// chunk that comes into it next), so that no thread wakes for another's.
struct alignas(64) Chunk {
  std::int64_t number = -1;  // the chunk whose records the text holds, once computed
  // The table's records are appended to text; the other formats' are
  // written straight into room, up to length.
  std::string text;
  std::unique_ptr<char[]> room;
  std::size_t length = 0;
  std::optional<sweep::PointFailure> failure;
  std::condition_variable changed;
};

void compute_chunk(const MachineJob& job, std::int64_t number, Chunk& chunk) {
  const std::int64_t first = job.first_point + number * job.chunk_points;
  const std::int64_t last = std::min(first + job.chunk_points, job.end_point);
  machine::RecordFormatter formatter(job.layout);
  if (job.layout.format == machine::Format::table) {
    chunk.text.clear();
    chunk.failure = sweep::compute_records(
        job.grid, job.entries, job.settings, first, last,
        [&](const sweep::PointRecord& record) { formatter.append(chunk.text, record); });
    chunk.length = chunk.text.size();
    return;
  }
  char* const start = chunk.room.get();
  char* at = start;
  chunk.failure = sweep::compute_records(job.grid, job.entries, job.settings, first, last,
                                         [&](const sweep::PointRecord& record) { at = formatter.write(at, record); });
  chunk.length = static_cast<std::size_t>(at - start);
}

// A chunk's room, left as it is until its worker writes there: the table's
// records appended, the others' written in place (the last one's room
// reaching past its capacity).
void make_room(Chunk& chunk, const MachineJob& job, std::size_t record_capacity) {
  const std::size_t records = static_cast<std::size_t>(job.chunk_points) * record_capacity;
  if (job.layout.format == machine::Format::table) {
    chunk.text.reserve(records);
  } else {
    // new char[] leaves the bytes unset, as make_unique_for_overwrite would,
    // which not every C++ library kelvo is built with has.
    chunk.room.reset(new char[records + machine::record_room(job.layout) - record_capacity]);
  }
}

std::string_view written(const Chunk& chunk) {
  return {chunk.room ? chunk.room.get() : chunk.text.data(), chunk.length};
}

// The ring of chunk slots between the workers and the writer. Chunk k lives
// in slot k % slots.size(), which is free once chunk k - slots.size() has
// been written.
struct ChunkRing {
  explicit ChunkRing(std::size_t size) : slots(size) {}

  // Each condition is signalled with the mutex released, so that the thread
  // it wakes need not wait for it.
  void signal(Chunk& slot, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    slot.changed.notify_all();
    lock.lock();
  }

  void signal_all(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    for (Chunk& slot : slots) slot.changed.notify_all();
    lock.lock();
  }

  std::mutex mutex;
  std::vector<Chunk> slots;
  std::int64_t next = 0;     // the next chunk a worker takes
  std::int64_t written = 0;  // chunks written so far
  bool stop = false;
  bool out_of_memory = false;
};

void work(ChunkRing& ring, const MachineJob& job) {
  const auto ring_size = static_cast<std::int64_t>(ring.slots.size());
  std::unique_lock lock(ring.mutex);
  while (!ring.stop && ring.next < job.chunks) {
    const std::int64_t number = ring.next++;
    Chunk& slot = ring.slots[static_cast<std::size_t>(number % ring_size)];
    slot.changed.wait(lock, [&] { return ring.stop || number < ring.written + ring_size; });
    if (ring.stop) break;
    lock.unlock();
    bool computed = true;
    try {
      compute_chunk(job, number, slot);
    } catch (const std::bad_alloc&) {
      computed = false;
    }
    lock.lock();
    if (computed) {
      slot.number = number;
      ring.signal(slot, lock);
    } else {
      ring.out_of_memory = true;
      ring.stop = true;
      ring.signal_all(lock);
    }
  }
}

// Where the reader sees a write whole or not at all up to some size (a pipe),
// the text goes out in writes within it that end at line ends, so that a
// signal that ends the program leaves whole rows only. A row longer than
// that goes in a write of its own.
int write_rows(std::string_view text, std::size_t atomic_limit) {
  if (atomic_limit == 0) return platform::write_fully(platform::standard_output, text);
  while (!text.empty()) {
    const std::size_t piece = platform::atomic_piece_length(text, atomic_limit);
    if (const int error = platform::write_fully(platform::standard_output, text.substr(0, piece)); error != 0)
      return error;
    text.remove_prefix(piece);
  }
  return 0;
}

ProgramResult out_of_memory() {
  write_diagnostic_line(diagnostic_line("out of memory"));
  return {failure_status, false};
}

// Writes the chunks in order as the workers complete them; with no worker
// (none could be started) computes each itself first.
ProgramResult write_chunks(ChunkRing& ring, const MachineJob& job, bool with_workers,
                           std::size_t atomic_limit) {
  const auto ring_size = static_cast<std::int64_t>(ring.slots.size());
  for (std::int64_t number = 0; number < job.chunks; ++number) {
    Chunk& slot = ring.slots[static_cast<std::size_t>(number % ring_size)];
    if (with_workers) {
      std::unique_lock lock(ring.mutex);
      slot.changed.wait(lock, [&] { return ring.out_of_memory || slot.number == number; });
      if (slot.number != number) return out_of_memory();
    } else {
      compute_chunk(job, number, slot);
    }
    if (const int error = write_rows(written(slot), atomic_limit); error != 0) return output_failed(error);
    if (slot.failure) {
      write_diagnostic_line(sweep::point_failure_line(*slot.failure));
      return {failure_status, false};
    }
    if (with_workers) {
      std::unique_lock lock(ring.mutex);
      ++ring.written;
      ring.signal(slot, lock);
    }
  }
  return {success_status, false};
}

// The points of a share: the first points % parts shares have one point more
// than the others.
std::int64_t share_start(std::int64_t points, std::int64_t part, std::int64_t parts) {
  return points / parts * part + std::min(part, points % parts);
}

}  // namespace

ProgramResult run_machine(const RunRequest& request, SweepShare share) try {
  MachineJob job{.grid = sweep::frequency_grid(sweep_range(request)),
                 .entries = sweep_entries(request),
                 .layout = machine_layout(request),
                 .settings = read_start_settings()};
  const std::size_t capacity = machine::record_capacity(job.layout);
  const std::int64_t parts = std::max<std::int64_t>(share.parts, 1);
  const std::int64_t part = std::clamp<std::int64_t>(share.part, 0, parts);
  job.first_point = share_start(job.grid.range.points, part, parts);
  job.end_point = share_start(job.grid.range.points, part + 1, parts);
  const std::int64_t points = job.end_point - job.first_point;
  job.chunk_points = static_cast<std::int64_t>(std::max<std::size_t>(1, chunk_bytes / capacity));
  job.chunks = (points + job.chunk_points - 1) / job.chunk_points;
  const auto wanted_workers = static_cast<std::size_t>(std::clamp<std::int64_t>(
      std::min<std::int64_t>(platform::usable_processors(), max_workers), 1, std::max<std::int64_t>(job.chunks, 1)));

  ChunkRing ring(4 * wanted_workers);
  for (Chunk& slot : ring.slots) make_room(slot, job, capacity);

  // SIGPIPE ignored, a reader that went away shows as EPIPE: the workers are
  // stopped and joined before main ends the process as by SIGPIPE, as on the
  // screen run.
  platform::ignore_broken_pipe();
  const std::size_t atomic_limit = platform::atomic_write_limit(platform::standard_output);
  std::string header;
  if (part == 0) machine::append_header(header, job.layout);
  if (const int error = platform::write_fully(platform::standard_output, header); error != 0)
    return output_failed(error);

  // One point, or one processor, needs no worker; a thread that cannot be had (a process or
  // container limit) leaves the sweep to those that started, or to this
  // thread alone.
  std::vector<std::thread> threads;
  if (job.chunks > 1 && wanted_workers > 1) {
    threads.reserve(wanted_workers);
    try {
      while (threads.size() < wanted_workers) threads.emplace_back(work, std::ref(ring), std::cref(job));
    } catch (const std::system_error&) {
    }
  }
  const ProgramResult result = write_chunks(ring, job, !threads.empty(), atomic_limit);
  {
    std::unique_lock lock(ring.mutex);
    ring.stop = true;
    ring.signal_all(lock);
  }
  for (std::thread& thread : threads) thread.join();
  return result;
} catch (const std::bad_alloc&) {
  return out_of_memory();
}

}  // namespace kelvo::cli
