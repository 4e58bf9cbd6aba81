// Raw mode and signals. Everything a signal handler touches lives in plain
// globals written before the handlers are installed (or in sig_atomic_t,
// which every target has lock-free, unlike std::atomic<bool>); the handlers
// call only async-signal-safe functions
// (tcsetattr, write, sigaction, sigprocmask, raise).
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "platform/posix/terminal_signals.h"

namespace kelvo::platform {
namespace {

volatile std::sig_atomic_t break_flag = 0;
volatile std::sig_atomic_t break_came = 0;  // break_flag, but never taken
volatile std::sig_atomic_t resume_flag = 0;
volatile std::sig_atomic_t wake_read_fd = -1;   // the self-pipe, made once per process
volatile std::sig_atomic_t wake_write_fd = -1;

int terminal_fd = -1;                    // the raw terminal, or -1
termios saved_modes{};                   // its modes before raw mode
termios raw_modes{};                     // raw mode as this session set it
volatile std::sig_atomic_t modes_owned = 0;  // a terminal whose modes are ours to set
volatile std::sig_atomic_t raw_in_force = 0;  // raw mode is meant to be in force now
bool only_while_awaiting = false;             // RawMode::while_awaiting_key

volatile std::sig_atomic_t line_open = 0;  // the display's last line is unfinished
std::array<char, 2> line_end{};            // the line break standard output needs
std::size_t line_end_size = 0;

bool same_modes(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag || a.c_lflag != b.c_lflag) {
    return false;
  }
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return true;
}

// The terminal shows the raw mode this session set (or that another program
// put back after saving it).
bool shows_our_raw_mode() {
  termios now{};
  return ::tcgetattr(terminal_fd, &now) == 0 && same_modes(now, raw_modes);
}

// Async-signal-safe (tcgetattr, tcsetattr). Sharing the terminal, the modes
// are given back whenever they show our raw mode (another program may have
// put it back after saving it), and only then.
void restore_modes() {
  if (!modes_owned) return;
  if (only_while_awaiting ? !shows_our_raw_mode() : !raw_in_force) return;
  ::tcsetattr(terminal_fd, TCSANOW, &saved_modes);
}

// Every signal whose handler reads the modes, held while they change.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before_);
  }
  ~HeldSignals() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_{};
};

void apply_raw_modes() {
  if (modes_owned && raw_in_force) ::tcsetattr(terminal_fd, TCSANOW, &raw_modes);
}

void wake_up() {
  if (wake_write_fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_write_fd, &byte, 1);  // full pipe: already awake
  }
}

// Standard output is the display's; a prompt it left open would otherwise
// have the shell's prompt, or the signal's report, follow on the same line.
// Only where the write cannot block: a stalled output (a reader that stopped,
// a hung-up session) must not keep an ending signal from ending.
void end_open_line() {
  if (!line_open) return;
  line_open = 0;
  pollfd out{STDOUT_FILENO, POLLOUT, 0};
  if (::poll(&out, 1, 0) != 1 || (out.revents & POLLOUT) == 0) return;
  [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, line_end.data(), line_end_size);
}

// The display's own rule: a terminal's output modes decide whether it adds
// the CR (raw mode leaves them alone); a pipe or file gets a plain line feed.
// Returns whether standard output is a terminal.
bool choose_line_end() {
  const bool terminal = is_terminal(STDOUT_FILENO);
  const std::string chosen = terminal ? terminal_line_break(STDOUT_FILENO) : "\n";
  line_end_size = std::min(chosen.size(), line_end.size());
  chosen.copy(line_end.data(), line_end_size);
  return terminal;
}

void on_break(int) {
  const int saved_errno = errno;
  break_flag = 1;
  break_came = 1;
  wake_up();
  errno = saved_errno;
}

// Installed with SA_RESETHAND: the signal, blocked while this runs, is taken
// again with its default action as soon as the handler returns.
// The modes first: they matter more than the line end, and restoring them
// cannot block.
void on_ending_signal(int signal) {
  restore_modes();
  end_open_line();
  ::raise(signal);
}

void on_stop(int) {
  const int saved_errno = errno;
  restore_modes();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // the process stops here
  ::sigaction(SIGTSTP, &ours, nullptr);         // and goes on here after SIGCONT
  // An orphaned process group is not stopped at all (the kernel drops the
  // signal), and then no SIGCONT follows: take raw mode back here too.
  apply_raw_modes();
  errno = saved_errno;
}

// Also after a SIGSTOP, which nobody can catch: whoever had the terminal
// meanwhile may have set other modes and written over the screen.
void on_continue(int) {
  const int saved_errno = errno;
  apply_raw_modes();
  resume_flag = 1;
  wake_up();
  errno = saved_errno;
}

// When a signal's handler has work to do. The ending handlers give the
// terminal's modes back and end the line the shell's prompt follows; with no
// terminal on either side they would do nothing but write that line end into
// a pipe or file, so such a run leaves those signals as it found them. The
// stop handler gives the modes back and takes them again: without modes of
// ours it is the default action.
enum class SignalNeed {
  always,
  a_terminal,  // standard input or output is a terminal
  our_modes,   // the input terminal's modes are ours to set
};

// Every signal the session handles, and how; this table sizes the saved
// dispositions. A null handler ignores the signal. SIGINT restarts nothing,
// so that a write blocked on a stalled output returns and gives way to the
// break (write_fully); every wait of the keyboard copes with EINTR.
struct SignalRule {
  int signal;
  void (*handler)(int);
  unsigned flags;  // SA_RESETHAND is the sign bit of sa_flags
  SignalNeed need;
};

constexpr SignalNeed ending = SignalNeed::a_terminal;
constexpr SignalRule signal_rules[] = {
    {SIGTERM, on_ending_signal, SA_RESETHAND, ending},         {SIGHUP, on_ending_signal, SA_RESETHAND, ending},
    {SIGQUIT, on_ending_signal, SA_RESETHAND, ending},         {SIGSEGV, on_ending_signal, SA_RESETHAND, ending},
    {SIGBUS, on_ending_signal, SA_RESETHAND, ending},          {SIGFPE, on_ending_signal, SA_RESETHAND, ending},
    {SIGILL, on_ending_signal, SA_RESETHAND, ending},          {SIGABRT, on_ending_signal, SA_RESETHAND, ending},
    {SIGINT, on_break, 0, SignalNeed::always},                 {SIGPIPE, nullptr, 0, SignalNeed::always},
    {SIGTSTP, on_stop, SA_RESTART, SignalNeed::our_modes},     {SIGCONT, on_continue, SA_RESTART, SignalNeed::always},
};

// The dispositions found at start, for the signals installed, in the order
// of signal_rules.
std::array<struct sigaction, std::size(signal_rules)> saved_actions{};
std::array<bool, std::size(signal_rules)> installed{};

// One sigaction sets ours and returns the one found; only a signal the
// parent chose to ignore is set back at once.
void install(const SignalRule& rule, struct sigaction& found) {
  struct sigaction action {};
  action.sa_handler = rule.handler != nullptr ? rule.handler : SIG_IGN;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(rule.flags);
  ::sigaction(rule.signal, &action, &found);
  if (found.sa_handler == SIG_IGN && rule.handler != nullptr) ::sigaction(rule.signal, &found, nullptr);
}

// Above the standard descriptors whatever they are: a pipe end on a closed
// standard input would have the keyboard wait on its own wake-up.
int above_standard(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

void make_wake_pipe() {
  if (wake_read_fd >= 0) return;
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;  // then a break shows at the next key
  const int read_end = above_standard(ends[0]);
  const int write_end = above_standard(ends[1]);
  if (read_end < 0 || write_end < 0) {
    if (read_end >= 0) ::close(read_end);
    if (write_end >= 0) ::close(write_end);
    return;
  }
  wake_read_fd = read_end;
  wake_write_fd = write_end;
}

// Raw mode as a line editor needs it, flag by flag:
//   input:  BRKINT off  a serial break is no signal;
//           ICRNL off   Enter arrives as CR, which the decoder reads itself;
//           INPCK, ISTRIP off  no parity check, and all 8 bits (UTF-8);
//           IXON off    Ctrl+S and Ctrl+Q are keys, not flow control;
//   output: untouched   output processing (OPOST, and ONLCR with it) stays as
//                       the user had it, because other programs may write to
//                       this terminal meanwhile: with `kelvo | tee run.txt`
//                       the lines tee shows need the CR that ONLCR adds. The
//                       display asks the output modes for the line break it
//                       writes (terminal_line_break);
//   control: CS8        8-bit characters;
//   local:  ECHO off    the line editor echoes what it accepts;
//           ICANON off  keys arrive one by one, not as lines;
//           IEXTEN off  Ctrl+V (and Ctrl+O) are keys;
//           ISIG stays ON: Ctrl+C raises SIGINT at the moment it is pressed,
//           which only records a break; Ctrl+\ and Ctrl+Z act as usual;
//   VMIN 1, VTIME 0     a read returns as soon as one byte is there.
termios make_raw(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  modes.c_cflag |= CS8;
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

bool same_terminal(int fd_a, int fd_b) {
  if (!is_terminal(fd_a) || !is_terminal(fd_b)) return false;
  struct stat a {};
  struct stat b {};
  if (::fstat(fd_a, &a) != 0 || ::fstat(fd_b, &b) != 0) return false;
  return a.st_rdev == b.st_rdev;
}

void ignore_broken_pipe() { ::signal(SIGPIPE, SIG_IGN); }

void ignore_file_size_signal() { ::signal(SIGXFSZ, SIG_IGN); }

int terminal_columns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

std::string terminal_line_break(int fd) {
  termios modes{};
  if (::tcgetattr(fd, &modes) != 0) return "\r\n";
  const bool adds_cr = (modes.c_oflag & OPOST) != 0 && (modes.c_oflag & ONLCR) != 0;
  return adds_cr ? "\n" : "\r\n";
}


TerminalSession::TerminalSession(int input_fd, RawMode when) {
  make_wake_pipe();
  termios modes{};
  only_while_awaiting = when == RawMode::while_awaiting_key;
  raw_in_force = 0;
  if (is_terminal(input_fd) && ::tcgetattr(input_fd, &modes) == 0) {
    terminal_fd = input_fd;
    saved_modes = modes;
    raw_modes = make_raw(modes);
    modes_owned = 1;
    raw_in_force = only_while_awaiting ? 0 : 1;
  }
  const bool output_terminal = choose_line_end();
  line_open = 0;
  resume_flag = 0;
  break_came = 0;
  const bool terminal_in_reach = modes_owned || output_terminal;
  // Handlers first, so that no way out is left between raw mode and them.
  for (std::size_t i = 0; i < std::size(signal_rules); ++i) {
    const SignalNeed need = signal_rules[i].need;
    installed[i] = need == SignalNeed::always || (need == SignalNeed::a_terminal && terminal_in_reach) ||
                   (need == SignalNeed::our_modes && modes_owned);
    if (installed[i]) install(signal_rules[i], saved_actions[i]);
  }
  // TCSANOW, not TCSAFLUSH: keys typed before the start stay typed ahead.
  apply_raw_modes();
}

TerminalSession::~TerminalSession() {
  restore_modes();
  raw_in_force = 0;
  modes_owned = 0;
  terminal_fd = -1;
  for (std::size_t i = std::size(signal_rules); i-- > 0;) {
    if (installed[i]) ::sigaction(signal_rules[i].signal, &saved_actions[i], nullptr);
    installed[i] = false;
  }
  line_open = 0;
}

bool TerminalSession::raw() const { return modes_owned != 0; }

// The modes found now are the user's, unless they are our own raw mode (not
// given back yet, or put back by a program that saved it): another program
// may have set them since the last wait.
void begin_key_wait() {
  if (!only_while_awaiting || !modes_owned || raw_in_force) return;
  termios now{};
  if (::tcgetattr(terminal_fd, &now) != 0) return;
  if (!same_modes(now, raw_modes)) {
    const HeldSignals held;  // which read these
    saved_modes = now;
    raw_modes = make_raw(now);
  }
  // Set first: a signal between the two then restores modes still as they were.
  raw_in_force = 1;
  ::tcsetattr(terminal_fd, TCSANOW, &raw_modes);
}

void end_key_wait() {
  if (!only_while_awaiting || !modes_owned || !raw_in_force) return;
  restore_modes();
  raw_in_force = 0;
}

bool break_requested() { return break_flag != 0; }

bool break_came_in_session() { return break_came != 0; }

// The flag alone decides: a wake-up byte left in the pipe only costs one
// spare wake-up, drained when poll reports it. Only the handler sets it and
// only this thread clears it, so the test and the clear need no exchange.
bool take_break_request() {
  if (!break_flag) return false;
  break_flag = 0;
  return true;
}

void reset_break_request() {
  drain_wake_up();
  break_flag = 0;
  break_came = 0;
}

bool take_resume_notice() {
  if (!resume_flag) return false;
  resume_flag = 0;
  return true;
}

int wake_up_fd() { return wake_read_fd; }

// A read that fills the buffer may have left more behind; a shorter one
// emptied the pipe, so no read is made only to fail.
void drain_wake_up() {
  if (wake_read_fd < 0) return;
  char sink[64];
  while (::read(wake_read_fd, sink, sizeof sink) == static_cast<ssize_t>(sizeof sink)) {
  }
}

void note_line_open(bool open) { line_open = open ? 1 : 0; }

namespace {

[[noreturn]] void end_by_signal(int signal) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal, &default_action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace

void end_by_interrupt() { end_by_signal(SIGINT); }

void end_by_broken_pipe() { end_by_signal(SIGPIPE); }

}  // namespace kelvo::platform
