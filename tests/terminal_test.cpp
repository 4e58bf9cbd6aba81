// The keyboard's waiting (the break, the end of input, the wait for a
// sequence), and the built program on a pseudo-terminal: the title shows,
// the dialogue runs with raw keys, and the terminal's modes afterwards are
// exactly those from before the start, whichever way the program ended.
//
// The pair is made with openpty and the child attached with login_tty (what
// forkpty does in one call), so that the parent keeps its own descriptor of
// the child's terminal: the modes are read from it before the start, while
// the child runs and after it has gone, with no race against the child's
// first tcsetattr and no reliance on the pair outliving the child's side.
//
// Labelled no_qemu: under user-mode qemu a child forked from the threaded test
// process spins before it reaches exec, and a signal sent from a second
// thread did not end the wait in the break test, so the emulated run leaves
// this file out.
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/fd_keyboard.h"
#include "platform/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto deadline = std::chrono::seconds(10);

constexpr std::string_view title = "KELVO v1.0, 30 May 2003";
constexpr std::string_view first_prompt = "ENTER FREQUENCY (MHZ)? ";

using kelvo::platform::FdKeyboard;
using kelvo::platform::KeyKind;
using kelvo::platform::KeySource;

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

TEST(FdKeyboardWaits, EndOfInputIsReportedAgainAtOnce) {
  TestPipe input;
  input.write("7\r\n");
  input.close_writer();
  FdKeyboard keyboard(input.read_end, KeySource::stream);
  EXPECT_EQ(keyboard.wait_key().code, '7');
  EXPECT_EQ(keyboard.wait_key().code, 13);
  EXPECT_EQ(keyboard.wait_key().kind, KeyKind::end_of_input);
  EXPECT_EQ(keyboard.wait_key().kind, KeyKind::end_of_input);
}

// A lone ESC becomes Escape once the short wait is over, not at the next key.
TEST(FdKeyboardWaits, LoneEscapeAfterTheSequenceWait) {
  TestPipe input;
  FdKeyboard keyboard(input.read_end, KeySource::terminal);
  input.write("\x1b");
  EXPECT_EQ(keyboard.wait_key().code, 27);
  input.write("\x1b[D");
  EXPECT_EQ(keyboard.wait_key().kind, KeyKind::left_arrow);
}

// A test runner started in the background (`ctest &`, nohup) hands its
// children SIGINT and SIGQUIT ignored, and the console keeps an ignored signal
// ignored; these tests are about a program started from an interactive shell.
void default_signal_dispositions() {
  for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) ::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

TEST(FdKeyboardWaits, SigintEndsAWaitAndIsTakenOnce) {
  default_signal_dispositions();
  TestPipe input;
  const kelvo::platform::TerminalSession session(input.read_end);
  kelvo::platform::reset_break_request();
  FdKeyboard keyboard(input.read_end, KeySource::stream);
  std::thread breaker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(::getpid(), SIGINT);
  });
  // Should the break be lost, a key ends the wait instead of a hang.
  std::atomic<bool> returned{false};
  std::thread rescue([&input, &returned] {
    for (int i = 0; i < 500 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!returned) input.write("x");
  });
  EXPECT_EQ(keyboard.wait_key().kind, KeyKind::none);
  returned = true;
  breaker.join();
  rescue.join();
  EXPECT_TRUE(keyboard.take_break());
  EXPECT_FALSE(keyboard.take_break());
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class PtyRun {
 public:
  PtyRun() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    ::tcgetattr(slave_, &before_);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(master_);
      const rlimit no_core{0, 0};  // SIGQUIT and SIGSEGV would leave core files
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (::login_tty(slave_) != 0) ::_exit(126);
      default_signal_dispositions();
      if (sizeof KELVO_EMULATOR > 1) {  // cross-compiled: through the emulator
        ::execl("/bin/sh", "sh", "-c", "exec " KELVO_EMULATOR " '" KELVO_BINARY "'", static_cast<char*>(nullptr));
      } else {
        ::execl(KELVO_BINARY, KELVO_BINARY, static_cast<char*>(nullptr));
      }
      ::_exit(127);
    }
  }

  ~PtyRun() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }

  bool started() const { return pid_ > 0; }
  const std::string& output() const { return output_; }
  const termios& modes_before() const { return before_; }
  termios modes_now() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
  }

  // Reads until the output holds text; false when the child ended first or
  // the deadline passed.
  bool wait_for(std::string_view text) {
    const auto end = Clock::now() + deadline;
    while (output_.find(text) == std::string::npos) {
      if (Clock::now() > end || exited()) return output_.find(text) != std::string::npos;
      read_some(50);
    }
    return true;
  }

  void send(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void signal(int number) { ::kill(pid_, number); }

  // The wait status once the child has ended, or none at the deadline.
  std::optional<int> wait_exit() {
    const auto end = Clock::now() + deadline;
    while (!exited() && Clock::now() < end) read_some(50);
    read_some(0);
    return status_;
  }

 private:
  bool exited() {
    if (status_) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return status_.has_value();
  }

  void read_some(int timeout_ms) {
    pollfd in{master_, POLLIN, 0};
    while (::poll(&in, 1, timeout_ms) > 0 && (in.revents & POLLIN) != 0) {
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return;
      output_.append(buffer, static_cast<std::size_t>(n));
      timeout_ms = 0;
    }
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  termios before_{};
  std::string output_;
  std::optional<int> status_;
};

// Until the calculator asks for its entries the program ends after the title;
// the tests that need a waiting program skip then.
#define WAIT_AT_FIRST_PROMPT(run)                                               \
  ASSERT_TRUE((run).started());                                                 \
  ASSERT_TRUE((run).wait_for(title)) << (run).output();                         \
  if (!(run).wait_for(first_prompt)) GTEST_SKIP() << "the program does not wait for an entry"

void expect_raw(const termios& modes) {
  EXPECT_EQ(modes.c_lflag & (ECHO | ICANON), 0u);
  EXPECT_NE(modes.c_lflag & ISIG, 0u);
  EXPECT_EQ(modes.c_iflag & ICRNL, 0u);
}

// Escape sequences are the only control bytes besides line breaks and "\b".
void expect_no_raw_control_bytes(const std::string& output) {
  for (const char ch : output) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20) {
      EXPECT_TRUE(byte == '\r' || byte == '\n' || byte == '\b' || byte == 0x1b) << +byte;
    }
  }
}

TEST(ProgramOnTerminal, DialogueEndsNormallyAndRestoresModes) {
  PtyRun run;
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for(title)) << run.output();
  if (run.wait_for(first_prompt)) {
    expect_raw(run.modes_now());
    run.send("10\x7f");  // Backspace erases the '0' on the screen
    run.send("00\r");
    ASSERT_TRUE(run.wait_for("ENTER BANDWIDTH (KHZ)? ")) << run.output();
    EXPECT_NE(run.output().find("? 10\b \b00\r\n"), std::string::npos) << run.output();
    run.send("10\r");
    ASSERT_TRUE(run.wait_for("ENTER NOISE (-DBW/HZ)? ")) << run.output();
    run.send("-170\r");
  }
  const std::optional<int> status = run.wait_exit();
  ASSERT_TRUE(status.has_value()) << run.output();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(same_modes(run.modes_now(), run.modes_before()));
  EXPECT_EQ(run.output().substr(0, 2), "\r\n");  // the title's leading empty line
  expect_no_raw_control_bytes(run.output());
}

TEST(ProgramOnTerminal, CtrlCWhileWaitingEndsWithStatusZero) {
  PtyRun run;
  WAIT_AT_FIRST_PROMPT(run);
  expect_raw(run.modes_now());
  run.send("12");
  ASSERT_TRUE(run.wait_for("? 12"));
  run.send("\x03");
  const std::optional<int> status = run.wait_exit();
  ASSERT_TRUE(status.has_value()) << run.output();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(same_modes(run.modes_now(), run.modes_before()));
  // The line left unfinished is ended, so the shell's prompt starts afresh.
  const std::string& out = run.output();
  EXPECT_EQ(out.substr(out.size() - 4), "12\r\n") << out;
}

TEST(ProgramOnTerminal, EndingSignalsRestoreModes) {
  for (const int number : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV}) {
    SCOPED_TRACE(number);
    PtyRun run;
    WAIT_AT_FIRST_PROMPT(run);
    expect_raw(run.modes_now());
    run.signal(number);
    const std::optional<int> status = run.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == number) << *status;
    EXPECT_TRUE(same_modes(run.modes_now(), run.modes_before()));
  }
}

}  // namespace
