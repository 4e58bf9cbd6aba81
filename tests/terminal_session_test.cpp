// The keyboard's waiting (the break, the end of input, the wait for a
// sequence, the resume after a stop), the output's waiting (on a reader that
// takes its time, and giving way to a break) and the ending by SIGINT,
// in-process on pipes: the signal handling without a terminal.
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/descriptor_write.h"
#include "platform/fd_keyboard.h"
#include "platform/posix/terminal_signals.h"
#include "platform/terminal.h"

// The write calls on one descriptor, counted on their way to the system:
// this executable's own write comes before the C library's.
namespace {
std::atomic<int> counted_descriptor{-1};
std::atomic<long> counted_writes{0};
}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
  if (fd == counted_descriptor.load(std::memory_order_relaxed)) counted_writes.fetch_add(1, std::memory_order_relaxed);
  return ::syscall(SYS_write, fd, bytes, size);
}

namespace kelvo::platform {
namespace {

struct TestPipe {
  int read_end = -1;
  int write_end = -1;
  TestPipe() {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    read_end = ends[0];
    write_end = ends[1];
  }
  ~TestPipe() {
    ::close(read_end);
    close_writer();
  }
  void write(std::string_view bytes) const {
    ASSERT_EQ(::write(write_end, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_writer() {
    if (write_end >= 0) ::close(write_end);
    write_end = -1;
  }
};

// A test runner started in the background (`ctest &`, nohup) hands its
// children SIGINT and SIGQUIT ignored, and the session keeps an ignored signal
// ignored; these tests are about a program started from an interactive shell.
void default_signal_dispositions() {
  for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) ::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Sends a signal to this process shortly after the start, while the caller
// waits; should the signal's wake-up be lost, a key ends the wait instead of
// a hang.
class LateSignal {
 public:
  LateSignal(int signal, const TestPipe& input)
      : sender_([signal] {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          ::kill(::getpid(), signal);
        }),
        rescue_([this, &input] {
          for (int i = 0; i < 500 && !waited_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (!waited_) input.write("x");
        }) {}
  ~LateSignal() { done(); }
  void done() {
    waited_ = true;
    if (sender_.joinable()) sender_.join();
    if (rescue_.joinable()) rescue_.join();
  }

 private:
  std::atomic<bool> waited_{false};
  std::thread sender_;
  std::thread rescue_;
};

TEST(FdKeyboardWaits, EndOfInputIsReportedAgainAtOnce) {
  TestPipe input;
  input.write("7\r\n");
  input.close_writer();
  FdKeyboard keyboard(input.read_end, KeySource::stream);
  EXPECT_EQ(keyboard.wait_key().code, '7');
  EXPECT_TRUE(keyboard.wait_key().is(KeyCode::enter));
  EXPECT_EQ(keyboard.wait_key().kind, KeyKind::end_of_input);
  EXPECT_EQ(keyboard.wait_key().kind, KeyKind::end_of_input);
}

// Bytes already waiting in the pipe are typed ahead wherever a read ended,
// so a long piped file never flushes the output in the middle of an entry;
// a pipe with nothing in it is not.
TEST(FdKeyboardWaits, WaitingBytesAreReadyAcrossReadBoundaries) {
  TestPipe input;
  input.write(std::string(5000, '1'));
  FdKeyboard keyboard(input.read_end, KeySource::stream);
  for (int i = 0; i < 5000; ++i) {
    ASSERT_TRUE(keyboard.key_ready()) << "after " << i << " keys";
    ASSERT_EQ(keyboard.wait_key().code, '1');
  }
  EXPECT_FALSE(keyboard.key_ready());
}

// From a terminal the keys taken use up their own bytes and no more, however
// many wait: an arrow's sequence, a UTF-8 letter and an Enter, each read in
// pieces, are the same keys, and what follows them stays for the next reader.
TEST(FdKeyboardWaits, ATerminalIsReadNoFurtherThanTheKeysTaken) {
  TestPipe input;
  input.write("\x1b[D\xc3\xa9\r\x1b[Dafter");
  input.close_writer();  // so that the read of what is left cannot wait
  FdKeyboard keyboard(input.read_end, KeySource::terminal);
  EXPECT_TRUE(keyboard.key_ready());
  EXPECT_EQ(keyboard.wait_key().kind, KeyKind::left_arrow);
  EXPECT_EQ(keyboard.wait_key().code, 130);  // é in code page 437
  EXPECT_TRUE(keyboard.wait_key().is(KeyCode::enter));
  char rest[32];
  const ssize_t n = ::read(input.read_end, rest, sizeof rest);
  EXPECT_EQ(std::string(rest, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), "\x1b[Dafter");
}

// A lone ESC becomes Escape once the short wait is over, not at the next key.
TEST(FdKeyboardWaits, LoneEscapeAfterTheSequenceWait) {
  TestPipe input;
  FdKeyboard keyboard(input.read_end, KeySource::terminal);
  input.write("\x1b");
  EXPECT_TRUE(keyboard.wait_key().is(KeyCode::escape));
  input.write("\x1b[D");
  EXPECT_EQ(keyboard.wait_key().kind, KeyKind::left_arrow);
}

// The rest of a sequence after a pause shorter than the wait is still the
// one key; after a longer pause the ESC was the Escape key and the rest are
// characters of their own.
TEST(FdKeyboardWaits, APauseWithinASequence) {
  struct Case {
    int pause_ms;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {sequence_wait_ms / 8, {{KeyKind::left_arrow, 0}}},
      {sequence_wait_ms * 3, {character_key(KeyCode::escape), {KeyKind::character, '['}, {KeyKind::character, 'D'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pause_ms);
    TestPipe input;
    FdKeyboard keyboard(input.read_end, KeySource::terminal);
    input.write("\x1b");
    std::thread rest([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.pause_ms));
      input.write("[D");
    });
    std::vector<Key> keys;
    for (std::size_t i = 0; i < c.keys.size(); ++i) keys.push_back(keyboard.wait_key());
    rest.join();
    ASSERT_EQ(keys.size(), c.keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].kind, c.keys[i].kind) << i;
      EXPECT_EQ(keys[i].code, c.keys[i].code) << i;
    }
  }
}

// A session with its signal handling, and the keyboard on a pipe.
class SessionWaits : public testing::Test {
 protected:
  SessionWaits() { reset_break_request(); }
  // Before the session, which keeps the dispositions it finds.
  int prepared_ = (default_signal_dispositions(), 0);
  TestPipe input;
  const TerminalSession session{input.read_end};
  FdKeyboard keyboard{input.read_end, KeySource::stream};
};

TEST_F(SessionWaits, SigintEndsAWaitAndIsTakenOnce) {
  LateSignal late(SIGINT, input);
  EXPECT_EQ(keyboard.wait_key().kind, KeyKind::none);
  late.done();
  EXPECT_TRUE(keyboard.take_break());
  EXPECT_FALSE(keyboard.take_break());
}

// SIGCONT while waiting: the resume action runs once, from wait_key, which
// then returns without a key so that its caller flushes; the next wait is an
// ordinary one.
TEST_F(SessionWaits, ResumeActionRunsOnceAfterSigcont) {
  int redraws = 0;
  keyboard.set_resume_action([&redraws] { ++redraws; });
  LateSignal late(SIGCONT, input);
  EXPECT_EQ(keyboard.wait_key().kind, KeyKind::none);
  late.done();
  EXPECT_EQ(redraws, 1);
  input.write("5");
  EXPECT_EQ(keyboard.wait_key().code, '5');
  // The signal's wake-up has been taken: later waits sleep until a key.
  pollfd wake{wake_up_fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&wake, 1, 0), 0);
  EXPECT_EQ(redraws, 1);
  EXPECT_FALSE(keyboard.take_break());
}

// With a terminal on neither side the session handles the break, SIGPIPE and
// SIGCONT, leaves the ending signals and SIGTSTP as it found them, and gives
// back what it set.
TEST(SessionSignals, APipedRunLeavesTheEndingSignalsAsFound) {
  if (is_terminal(STDOUT_FILENO)) GTEST_SKIP() << "standard output is a terminal";
  default_signal_dispositions();
  const auto handler_of = [](int signal) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
  };
  const auto pipe_before = handler_of(SIGPIPE);
  // As found: a sanitizer may have its own handlers for the crash signals.
  constexpr int left[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGTSTP};
  std::vector<void (*)(int)> found;
  for (const int signal : left) found.push_back(handler_of(signal));
  TestPipe input;
  {
    const TerminalSession session{input.read_end};
    EXPECT_NE(handler_of(SIGINT), SIG_DFL);
    EXPECT_NE(handler_of(SIGCONT), SIG_DFL);
    EXPECT_EQ(handler_of(SIGPIPE), SIG_IGN);
    for (std::size_t i = 0; i < std::size(left); ++i) EXPECT_EQ(handler_of(left[i]), found[i]) << left[i];
  }
  EXPECT_EQ(handler_of(SIGINT), SIG_DFL);
  EXPECT_EQ(handler_of(SIGCONT), SIG_DFL);
  EXPECT_EQ(handler_of(SIGPIPE), pipe_before);
}

// An output left non-blocking by another program, with a reader that takes
// its time: everything is written, waiting where the pipe is full. The
// wait costs no write calls: each read makes room for one write at most,
// and a write that finds no room is followed by a wait for some, so there
// are at most two writes for each read.
TEST(OutputWaits, NonBlockingOutputWaitsForASlowReader) {
  TestPipe output;
  ASSERT_EQ(::fcntl(output.write_end, F_SETFL, O_NONBLOCK), 0);
  const std::string text(1 << 20, 'x');
  std::size_t received = 0;
  long reads = 0;
  std::thread reader([&] {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(output.read_end, buffer, sizeof buffer)) > 0) {
      ++reads;
      received += static_cast<std::size_t>(n);
      if (received % (64 * 4096) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  counted_writes = 0;
  counted_descriptor = output.write_end;
  EXPECT_EQ(write_fully(output.write_end, text), 0);
  counted_descriptor = -1;
  output.close_writer();
  reader.join();
  EXPECT_EQ(received, text.size());
  EXPECT_LE(counted_writes.load(), 2 * reads + 2) << reads << " reads";
}

// An output that takes nothing, blocking or not: a break ends the write
// (EINTR, the rest unwritten) instead of a wait for ever. Should the break
// not end it, a late reader does, and the test fails on the result.
TEST_F(SessionWaits, AStalledWriteGivesWayToABreak) {
  for (const bool blocking : {true, false}) {
    SCOPED_TRACE(blocking ? "blocking" : "non-blocking");
    reset_break_request();
    TestPipe output;
    if (!blocking) {
      ASSERT_EQ(::fcntl(output.write_end, F_SETFL, O_NONBLOCK), 0);
    }
    std::atomic<bool> written{false};
    std::thread late_reader([&] {
      for (int i = 0; i < 300 && !written; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      char buffer[4096];
      while (!written && ::read(output.read_end, buffer, sizeof buffer) > 0) {
      }
    });
    LateSignal late(SIGINT, input);
    const int result = write_fully(output.write_end, std::string(1 << 20, 'x'));
    written = true;
    output.close_writer();
    late.done();
    late_reader.join();
    EXPECT_EQ(result, EINTR);
    EXPECT_TRUE(break_requested());
  }
  reset_break_request();
}

// Ended by SIGINT itself, even where the parent left it ignored and blocked.
TEST(EndByInterrupt, TheParentSeesSigint) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGINT, SIG_IGN);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    ::sigprocmask(SIG_BLOCK, &interrupt, nullptr);
    end_by_interrupt();
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
}

}  // namespace
}  // namespace kelvo::platform
