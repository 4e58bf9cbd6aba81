// The built program on a pseudo-terminal: the title shows, the dialogue runs
// with raw keys, output through a pipe to the same terminal shows as lines,
// Ctrl+Z gives the terminal back until the job is resumed, and the terminal's
// modes afterwards are exactly those from before the start, whichever way the
// program ended.
//
// The program runs as a job of a small shell made here: a session leader
// that owns the terminal (so the parent keeps its own descriptor of it and
// reads the modes before the start, while the job runs and after it has
// gone) and that starts the job in a process group of its own, in the
// foreground. A job whose parent is in its session is not orphaned, so the
// kernel stops it on Ctrl+Z as it would under a real shell. The shell reports
// the job's pid, its stops and its end on a pipe, and continues it on request.
//
// Labelled tty, which the emulated run leaves out: under user-mode qemu a child forked from the threaded test
// process spins before it reaches exec, and a signal sent from a second
// thread did not end the wait in the break test, so the emulated run leaves
// this file out.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto deadline = std::chrono::seconds(10);

constexpr std::string_view title = "KELVO v1.0, 30 May 2003";
constexpr std::string_view first_prompt = "ENTER FREQUENCY (MHZ)? ";
constexpr std::string_view second_prompt = "ENTER BANDWIDTH (KHZ)? ";
constexpr std::string_view third_prompt = "ENTER NOISE (-DBW/HZ)? ";

// How the process ends after Ctrl+C: today it exits with status 0.
// A user break ends the program by SIGINT itself, so a shell loop stops.
bool is_user_break_end(int wait_status) { return WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGINT; }

void default_signal_dispositions() {
  for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTOU, SIGTTIN}) {
    ::signal(signal, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool is_raw(const termios& modes) {
  return (modes.c_lflag & (ECHO | ICANON)) == 0 && (modes.c_lflag & ISIG) != 0 &&
         (modes.c_iflag & ICRNL) == 0;
}

// Raw mode as the program must set it from the modes it found: every flag
// that would take a key away or change its bytes is off (a serial break,
// CR to LF, parity, the eighth bit, Ctrl+S/Ctrl+Q flow control, echo, lines,
// Ctrl+V), 8-bit characters, one byte a read; signals and every other bit
// (output processing among them) as they were.
bool is_exact_raw_of(const termios& modes, const termios& before) {
  termios expected = before;
  expected.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  expected.c_cflag |= CS8;
  expected.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  expected.c_cc[VMIN] = 1;
  expected.c_cc[VTIME] = 0;
  return modes.c_iflag == expected.c_iflag && modes.c_oflag == expected.c_oflag &&
         modes.c_cflag == expected.c_cflag && modes.c_lflag == expected.c_lflag &&
         modes.c_cc[VMIN] == 1 && modes.c_cc[VTIME] == 0 && (modes.c_lflag & ISIG) != 0;
}

// What the shell tells the parent: the job's pid, a stop, the job's end.
struct ShellReport {
  char what;  // 'P', 'S' or 'E'
  int value;  // the pid, 0, or the wait status
};

void write_report(int fd, ShellReport report) {
  [[maybe_unused]] const ssize_t n = ::write(fd, &report, sizeof report);
}

[[noreturn]] void run_shell(int report_fd, int resume_fd, const char* const* argv) {
  ::signal(SIGTTOU, SIG_IGN);  // to hand the terminal to the job
  ::signal(SIGTSTP, SIG_IGN);
  const pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    ::close(report_fd);
    ::close(resume_fd);
    default_signal_dispositions();
    ::execv(argv[0], const_cast<char* const*>(argv));
    ::_exit(127);
  }
  ::setpgid(job, job);
  write_report(report_fd, {'P', job});
  for (;;) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) != job) ::_exit(1);
    if (WIFSTOPPED(status)) {
      write_report(report_fd, {'S', 0});
      char request = 0;
      if (::read(resume_fd, &request, 1) != 1) ::_exit(1);
      ::tcsetpgrp(STDIN_FILENO, job);
      ::kill(-job, SIGCONT);
      continue;
    }
    write_report(report_fd, {'E', status});
    ::_exit(0);
  }
}

class PtyRun {
 public:
  // The built program, or /bin/sh running a command line.
  PtyRun() : PtyRun({KELVO_BINARY}) {}
  explicit PtyRun(std::initializer_list<const char*> command) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    ::tcgetattr(slave_, &before_);
    int report[2];
    int resume[2];
    if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(resume, O_CLOEXEC) != 0) return;
    std::vector<const char*> argv(command);
    argv.push_back(nullptr);
    shell_ = ::fork();
    if (shell_ == 0) {
      ::close(master_);
      ::close(report[0]);
      ::close(resume[1]);
      const rlimit no_core{0, 0};  // SIGQUIT and SIGSEGV would leave core files
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (::login_tty(slave_) != 0) ::_exit(126);
      run_shell(report[1], resume[0], argv.data());
    }
    ::close(report[1]);
    ::close(resume[0]);
    report_fd_ = report[0];
    resume_fd_ = resume[1];
    if (shell_ > 0) {
      const std::optional<ShellReport> first = next_report();
      if (first && first->what == 'P') job_ = first->value;
    }
  }

  ~PtyRun() {
    if (job_ > 0 && !status_) ::kill(job_, SIGKILL);
    if (shell_ > 0) {
      ::kill(shell_, SIGKILL);
      ::waitpid(shell_, nullptr, 0);
    }
    for (const int fd : {master_, slave_, report_fd_, resume_fd_}) {
      if (fd >= 0) ::close(fd);
    }
  }

  bool started() const { return job_ > 0; }
  const std::string& output() const { return output_; }
  const termios& modes_before() const { return before_; }
  termios modes_now() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
  }

  // Reads until the output holds text; false when the job ended first or the
  // deadline passed.
  bool wait_for(std::string_view text) {
    return wait_until([&] { return output_.find(text) != std::string::npos; });
  }

  // Reads output until the job stopped; false when it ended or the deadline passed.
  bool wait_stopped() {
    stopped_ = false;
    return wait_until([&] { return stopped_; });
  }

  // Reads output until the terminal's modes satisfy the test.
  bool wait_modes(const std::function<bool(const termios&)>& test) {
    return wait_until([&] { return test(modes_now()); });
  }

  // The terminal's output stops as a stalled reader would stop it: the job's
  // writes wait.
  void stop_output() { ASSERT_EQ(::tcflow(slave_, TCOOFF), 0); }

  // What a shell does with the terminal while its job is stopped.
  void set_modes(const termios& modes) { ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &modes), 0); }

  // fg: the job gets the terminal back and is continued.
  void resume() { ASSERT_EQ(::write(resume_fd_, "c", 1), 1); }

  void send(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Never with a job that did not start: kill(-1) would signal every process.
  void signal(int number) {
    if (job_ > 0) ::kill(job_, number);
  }

  // What the terminal holds that nobody has read, which the next reader
  // (the shell) gets; the modes are left as found.
  std::string unread_input() {
    const termios modes = modes_now();
    termios at_once = modes;
    at_once.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    at_once.c_cc[VMIN] = 0;
    at_once.c_cc[VTIME] = 0;
    std::string unread;
    if (::tcsetattr(slave_, TCSANOW, &at_once) != 0) return unread;
    char buffer[4096];
    for (ssize_t n; (n = ::read(slave_, buffer, sizeof buffer)) > 0;) unread.append(buffer, static_cast<std::size_t>(n));
    ::tcsetattr(slave_, TCSANOW, &modes);
    return unread;
  }

  // The job's wait status once it has ended, or none at the deadline.
  std::optional<int> wait_exit() {
    wait_until([] { return false; });
    read_output(100);  // the terminal hands on the last bytes a moment later
    return status_;
  }

 private:
  bool wait_until(const std::function<bool()>& done) {
    const auto end = Clock::now() + deadline;
    while (!done()) {
      if (status_ || Clock::now() > end) return done();
      read_output(20);
      take_reports();
    }
    return true;
  }

  void take_reports() {
    pollfd in{report_fd_, POLLIN, 0};
    while (::poll(&in, 1, 0) > 0) {
      const std::optional<ShellReport> report = next_report();
      if (!report) return;
      if (report->what == 'S') stopped_ = true;
      if (report->what == 'E') status_ = report->value;
    }
  }

  std::optional<ShellReport> next_report() {
    pollfd in{report_fd_, POLLIN, 0};
    if (::poll(&in, 1, static_cast<int>(std::chrono::milliseconds(deadline).count())) <= 0) return {};
    ShellReport report{};
    if (::read(report_fd_, &report, sizeof report) != sizeof report) return {};
    return report;
  }

  void read_output(int timeout_ms) {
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
  int report_fd_ = -1;
  int resume_fd_ = -1;
  pid_t shell_ = -1;
  pid_t job_ = -1;
  termios before_{};
  std::string output_;
  bool stopped_ = false;
  std::optional<int> status_;
};

void expect_at_first_prompt(PtyRun& run) {
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for(title)) << run.output();
  ASSERT_TRUE(run.wait_for(first_prompt)) << "the program does not wait for an entry: " << run.output();
  // With its output through a pipe the program takes raw mode once it waits.
  EXPECT_TRUE(run.wait_modes([&](const termios& now) { return is_exact_raw_of(now, run.modes_before()); }));
}

// Answers the two prompts after the first entry and waits for the end.
void finish_dialogue(PtyRun& run) {
  ASSERT_TRUE(run.wait_for(second_prompt)) << run.output();
  run.send("10\r");
  ASSERT_TRUE(run.wait_for(third_prompt)) << run.output();
  run.send("-170\r");
}

void expect_ended_normally(PtyRun& run) {
  const std::optional<int> status = run.wait_exit();
  ASSERT_TRUE(status.has_value()) << run.output();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(same_modes(run.modes_now(), run.modes_before()));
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

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

TEST(ProgramOnTerminal, DialogueEndsNormallyAndRestoresModes) {
  PtyRun run;
  expect_at_first_prompt(run);
  run.send("10\x7f");  // Backspace erases the '0' on the screen
  run.send("00\r");
  ASSERT_TRUE(run.wait_for(second_prompt)) << run.output();
  EXPECT_NE(run.output().find("? 10\b \b00\r\n"), std::string::npos) << run.output();
  finish_dialogue(run);
  expect_ended_normally(run);
  EXPECT_EQ(run.output().substr(0, 2), "\r\n");  // the title's leading empty line
  expect_no_raw_control_bytes(run.output());
}

// A paste holds the three answers and more: what follows the last answer is
// not the program's and stays in the terminal for the next reader, however
// long, whatever keys it holds, and the dialogue writes the same bytes as
// when nothing follows. The paste stays within the terminal's input queue,
// so that the write to it cannot wait on a reader that has gone, and within
// one of the kernel's input buffers (about 2 KB): the terminal's driver takes
// one buffer at a time, and the program's own mode changes between its keys
// would otherwise meet the later part of a longer paste in cooked mode,
// echoed and with its CRs made line feeds by the driver, not by the program.
TEST(ProgramOnTerminal, KeysPastTheLastAnswerStayForTheNextReader) {
  std::string lines;
  for (int i = 1; i <= 100; ++i) lines += "echo L" + std::to_string(10000 + i) + "\r";
  struct Case {
    const char* name;
    std::string rest;
  };
  const Case cases[] = {
      {"nothing", ""},
      {"a command", "echo AFTER\r"},
      {"a sequence, a UTF-8 letter, a lone ESC", "\x1b[D\xc3\xa9\x1b"},
      {"100 lines", lines},
  };
  std::string first_output;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyRun run;
    expect_at_first_prompt(run);
    run.send("100\r10\r-170\r" + c.rest);
    expect_ended_normally(run);
    EXPECT_EQ(run.unread_input(), c.rest);
    if (c.rest.empty()) first_output = run.output();
    EXPECT_EQ(run.output(), first_output);
  }
  ASSERT_NE(first_output.find("FIELD STRENGTH"), std::string::npos) << first_output;
}

// Keys from the terminal, output through a pipe to the same terminal: the
// terminal still adds the CR to each line feed, so the lines show as lines.
TEST(ProgramOnTerminal, OutputPipedToTheSameTerminalShowsLines) {
  const std::string command = std::string(KELVO_BINARY) + " | cat";
  PtyRun run({"/bin/sh", "-c", command.c_str()});
  expect_at_first_prompt(run);
  run.send("100\r");
  finish_dialogue(run);
  expect_ended_normally(run);
  const std::string& out = run.output();
  ASSERT_NE(out.find("FIELD STRENGTH"), std::string::npos) << out;
  for (std::size_t i = out.find('\n'); i != std::string::npos; i = out.find('\n', i + 1)) {
    ASSERT_TRUE(i > 0 && out[i - 1] == '\r') << "a bare line feed at " << i << ": " << out;
  }
}

// A run that ends in an error shows the error report on its screen; with
// standard error on the same terminal that is all, with no "kelvo: ..." line
// beside it, while standard error apart from the screen gets that line once.
TEST(ProgramOnTerminal, AnErrorShowsOnceOnTheTerminal) {
  constexpr std::string_view report = "Error 5 at pgm-ctr: 2186";
  constexpr std::string_view line =
      "kelvo: error 5 at 2186: the frequency must be above 0 MHz (a value below about 7e-46 is stored as 0); the "
      "entry was '0'\n";
  {
    PtyRun run({KELVO_BINARY, "-f", "0", "-b", "10", "-n", "-170"});
    ASSERT_TRUE(run.started());
    const std::optional<int> status = run.wait_exit();
    ASSERT_TRUE(status.has_value()) << run.output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
    const std::string& out = run.output();
    EXPECT_NE(out.find(report), std::string::npos) << out;
    EXPECT_EQ(out.find(report, out.find(report) + 1), std::string::npos) << out;
    EXPECT_EQ(out.find("kelvo:"), std::string::npos) << out;
  }
  char error_file[] = "/tmp/kelvo_terminal_error_XXXXXX";
  const int fd = ::mkstemp(error_file);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string command = std::string(KELVO_BINARY) + " -f 0 -b 10 -n -170 2>" + error_file;
  PtyRun run({"/bin/sh", "-c", command.c_str()});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_exit().has_value()) << run.output();
  EXPECT_NE(run.output().find(report), std::string::npos) << run.output();
  EXPECT_EQ(run.output().find("kelvo:"), std::string::npos) << run.output();
  std::string error;
  if (std::FILE* file = std::fopen(error_file, "rb")) {
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) error.append(buffer, n);
    std::fclose(file);
  }
  ::unlink(error_file);
  EXPECT_EQ(error, line);
}

TEST(ProgramOnTerminal, CtrlCWhileWaitingEndsTheRunAsAUserBreak) {
  PtyRun run;
  expect_at_first_prompt(run);
  run.send("12");
  ASSERT_TRUE(run.wait_for("? 12"));
  run.send("\x03");
  const std::optional<int> status = run.wait_exit();
  ASSERT_TRUE(status.has_value()) << run.output();
  EXPECT_TRUE(is_user_break_end(*status)) << *status;
  EXPECT_TRUE(same_modes(run.modes_now(), run.modes_before()));
  // The line left unfinished is ended, so the shell's prompt starts afresh.
  EXPECT_TRUE(ends_with(run.output(), "12\r\n")) << run.output();
}

// The entry from a plain pipe, for the figures the resumed run must give.
std::string piped_business_line(std::string_view entries) {
  const std::string command = "printf '" + std::string(entries) + "' | " + KELVO_BINARY;
  FILE* const pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  const std::size_t at = out.find("BUSINESS");
  return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

// Ctrl+Z: the terminal has its own modes back while the job is stopped, raw
// mode returns with fg, and the entry typed before the stop is still held.
TEST(ProgramOnTerminal, CtrlZGivesTheTerminalBackUntilResumed) {
  PtyRun run;
  expect_at_first_prompt(run);
  run.send("12");
  ASSERT_TRUE(run.wait_for("? 12"));
  run.send("\x1a");
  ASSERT_TRUE(run.wait_stopped()) << run.output();
  EXPECT_TRUE(same_modes(run.modes_now(), run.modes_before()));
  run.resume();
  EXPECT_TRUE(run.wait_modes(is_raw));
  run.send("5\r");
  finish_dialogue(run);
  expect_ended_normally(run);
  const std::string business = piped_business_line("125\\n10\\n-170\\n");
  ASSERT_FALSE(business.empty());
  EXPECT_NE(run.output().find(business), std::string::npos) << business << "\n" << run.output();
}

// `kelvo | less`: a second reader of the terminal (here a pager-like shell
// function) saves the modes it finds, sets its own and puts the saved ones
// back when it quits, while the program still waits. Whether the pager came
// first (the program then found the pager's modes) or while the program
// waited for a key (the pager then saved the program's raw mode), the
// terminal ends in the modes it had before either started.
TEST(ProgramOnTerminal, APagerOnTheOutputGetsTheTerminalBack) {
  const std::string pager =
      "pager() { saved=$(stty -g </dev/tty); stty -icanon -echo </dev/tty; echo pager-has-it >/dev/tty; "
      "IFS= read -r line; sleep 0.3; stty \"$saved\" </dev/tty; exec <&-; echo pager-gave-it-back >/dev/tty; }; ";
  const std::string program = std::string("'") + KELVO_BINARY + "'";
  const std::string pipelines[] = {
      pager + "(sleep 0.3; exec " + program + ") | pager",  // the pager first
      pager + program + " | { sleep 0.3; pager; }",        // the pager while a key is awaited
  };
  for (const std::string& pipeline : pipelines) {
    SCOPED_TRACE(pipeline);
    PtyRun run({"/bin/sh", "-c", pipeline.c_str()});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for("pager-gave-it-back")) << run.output();
    run.send("100\r");  // the program reads it, and its echo finds the pager gone
    const std::optional<int> status = run.wait_exit();
    ASSERT_TRUE(status.has_value()) << run.output();
    EXPECT_TRUE(same_modes(run.modes_now(), run.modes_before())) << run.output();
  }
}

// SIGSTOP cannot be caught: the shell gives the terminal its own modes
// while the job is stopped, and the program takes raw mode again when it is
// continued.
TEST(ProgramOnTerminal, RawModeIsTakenAgainAfterSigstop) {
  PtyRun run;
  expect_at_first_prompt(run);
  run.signal(SIGSTOP);
  ASSERT_TRUE(run.wait_stopped()) << run.output();
  run.set_modes(run.modes_before());
  run.resume();
  EXPECT_TRUE(run.wait_modes([&](const termios& now) { return is_exact_raw_of(now, run.modes_before()); }));
  run.send("100\r");
  finish_dialogue(run);
  expect_ended_normally(run);
}

// An ending signal at a prompt: the prompt's line is ended before the
// terminal is given back, and the modes are restored.
TEST(ProgramOnTerminal, EndingSignalsEndTheLineAndRestoreModes) {
  for (const int number : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV}) {
    SCOPED_TRACE(number);
    PtyRun run;
    expect_at_first_prompt(run);
    run.signal(number);
    const std::optional<int> status = run.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == number) << *status;
    EXPECT_TRUE(same_modes(run.modes_now(), run.modes_before()));
    EXPECT_TRUE(ends_with(run.output(), std::string(first_prompt) + "\r\n")) << run.output();
  }
}

// The terminal's output stalls, with the echo of typed keys waiting to be
// written or with nothing left to write: an ending signal still ends the run
// with the modes restored (the line end it cannot write is left out), and so
// does Ctrl+C, as a user break, whose close-down does not wait either.
TEST(ProgramOnTerminal, BlockedOutputGivesWayToSignalsAndTheBreak) {
  struct Case {
    int signal;
    const char* typed;  // before the signal, with the output stopped
  };
  const Case cases[] = {{SIGTERM, "12"}, {SIGHUP, "12"}, {SIGQUIT, "12"}, {SIGINT, "12"}, {SIGINT, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.signal) + " after \"" + c.typed + "\"");
    PtyRun run;
    expect_at_first_prompt(run);
    run.stop_output();
    run.send(c.typed);
    ::usleep(200000);  // the echo's write waits by now
    if (c.signal == SIGINT) {
      run.send("\x03");
    } else {
      run.signal(c.signal);
    }
    const std::optional<int> status = run.wait_exit();
    if (!status) {
      ADD_FAILURE() << "hung on the stalled output";
      continue;
    }
    if (c.signal == SIGINT) {
      EXPECT_TRUE(is_user_break_end(*status)) << *status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal) << *status;
    }
    EXPECT_TRUE(same_modes(run.modes_now(), run.modes_before()));
  }
}

}  // namespace
