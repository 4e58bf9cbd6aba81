// A sweep's workers, the ring of chunk slots they fill and the writer that
// empties it in order: however the threads are scheduled, the bytes are those
// of the same sweep computed on the writing thread alone.
//
// The number of workers comes from the processors the process may use. This
// executable answers that question itself (sched_getaffinity below, which the
// platform layer's call reaches before the C library's), so that a test can
// start many workers while the whole process is held to one processor: the
// workers then run in time slices, one of them is often taken off its
// processor in the middle of a chunk while the others run on around the ring,
// and a slot handed over one chunk too early is overwritten while it is still
// being computed or written.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/program.h"
#include "platform/atomic_write.h"
#include "tests/read_file.h"

namespace {
int reported_processors = 1;
}  // namespace

extern "C" int sched_getaffinity(pid_t, size_t size, cpu_set_t* set) {
  CPU_ZERO_S(size, set);
  for (int cpu = 0; cpu < reported_processors; ++cpu) CPU_SET_S(static_cast<std::size_t>(cpu), size, set);
  return 0;
}

namespace kelvo {
namespace {

// A sweep that hangs ends the test executable, with a line that says so.
// The limit, a minute, is far beyond what a sweep of these sizes takes on a loaded
// machine; it only turns a hang into a failure.
extern "C" void sweep_hung(int) {
  constexpr char line[] = "a sweep did not end within its time limit: its workers or writer hang\n";
  [[maybe_unused]] const ssize_t ignored = ::write(2, line, sizeof line - 1);
  ::_exit(1);
}

class SweepWorkers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The real set, from the kernel: the name is this file's own.
    ASSERT_GT(::syscall(SYS_sched_getaffinity, 0, sizeof all_, &all_), 0);
    ::signal(SIGALRM, sweep_hung);
  }
  void TearDown() override { reported_processors = 1; }

  // Runs the program in this process with the given arguments, its standard
  // output into a file, as if `processors` processors were usable; the
  // output and the exit status.
  std::pair<std::string, int> run(std::vector<std::string> args, int processors) {
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("kelvo_sweep_workers_" + std::to_string(::getpid()));
    std::fflush(stdout);
    const int saved = ::dup(1);
    std::FILE* file = std::fopen(out.c_str(), "wb");
    ::dup2(::fileno(file), 1);
    std::vector<char*> argv;
    args.insert(args.begin(), "kelvo");
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    reported_processors = processors;
    ::alarm(60);
    const int status = cli::run_program(static_cast<int>(args.size()), argv.data()).exit_status;
    ::alarm(0);
    reported_processors = 1;
    ::dup2(saved, 1);
    ::close(saved);
    std::fclose(file);
    std::string text = testing_support::read_file(out);
    std::filesystem::remove(out);
    return {std::move(text), status};
  }

  cpu_set_t all_{};
};

// Far more chunks than the ring has slots (four per worker), on eight
// workers that share one processor, several times over: the same bytes as
// the writing thread's own sweep, and the run ends.
TEST_F(SweepWorkers, ManyChunksOnSharedProcessorGiveTheOneThreadBytes) {
  const std::vector<std::vector<std::string>> sweeps = {
      {"--sweep", "0.3:1000:100000", "-b", "10"},
      {"--sweep", "0.3:1000:20000", "-b", "10", "--receiver-nf", "6", "--format", "json"},
      {"--sweep", "1:1000:20000", "-b", "3", "-n", "-160", "--format", "table"},
  };
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all_)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  for (const std::vector<std::string>& sweep : sweeps) {
    const auto [alone, alone_status] = run(sweep, 1);
    ASSERT_EQ(alone_status, 0);
    // Chunks hold at most 256 KiB: twice as many as the 32 slots of eight workers.
    ASSERT_GT(alone.size(), 64u * 256 * 1024) << sweep[1];
    for (int round = 0; round < 4; ++round) {
      for (const bool shared : {true, false}) {
        if (shared) {
          ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
        }
        const auto [workers, status] = run(sweep, 8);
        ASSERT_EQ(::sched_setaffinity(0, sizeof all_, &all_), 0);
        EXPECT_EQ(status, 0) << sweep[1];
        ASSERT_TRUE(workers == alone) << sweep[1] << (shared ? " on one processor" : " on all processors")
                                      << ", round " << round << ": " << workers.size() << " bytes against "
                                      << alone.size();
      }
    }
  }
}

}  // namespace
}  // namespace kelvo

// The writes a sweep's text is cut into for a pipe: whole lines within the
// limit, a line longer than the limit alone.
TEST(AtomicPieces, EndAtLineEndsWithinTheLimit) {
  struct Case {
    std::string_view text;
    std::size_t limit, piece;
  };
  const Case cases[] = {
      {"ab\ncd\n", 6, 6},      // all of it fits
      {"ab\ncd\nef\n", 6, 6},  // the limit's last byte is a line end
      {"ab\ncd\nef\n", 5, 3},  // a line end one past the limit is not taken
      {"abcdefgh\nij\n", 4, 9}, // a line longer than the limit, through its end
      {"abcdefgh", 4, 8},        // no line end at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " within " + std::to_string(c.limit));
    EXPECT_EQ(kelvo::platform::atomic_piece_length(c.text, c.limit), c.piece);
  }
}
