// The terminal and the process's signals: raw mode on the input terminal and
// its exact restoration on every way out (normal end, fatal signals, Ctrl+Z),
// the window width, the output modes that decide the line break, and the
// break request that SIGINT records. Reading keys and writing output belong
// to the fd keyboard and the stream display. Every system gives all of this;
// what POSIX alone has (raw mode for each wait, the resume after a stop, the
// wake-up pipe) is in platform/posix/terminal_signals.h.
//
// Signals are process-wide, so this state exists once per process; one
// TerminalSession at a time owns it.
#pragma once

#include <string>

namespace kelvo::platform {

bool is_terminal(int fd);

// Whether both descriptors are the same terminal device (standard error shown
// on the screen that standard output draws).
bool same_terminal(int fd_a, int fd_b);

// A reader that goes away then shows as EPIPE on the write, for a run that
// opens no terminal session (which ignores SIGPIPE itself).
void ignore_broken_pipe();

// A write past the file size limit (ulimit -f) then fails with EFBIG and is
// reported as any lost write is, instead of SIGXFSZ ending the process
// without a word. For the whole process, from its start: every run writes.
void ignore_file_size_signal();

// The columns of the terminal's window, or 0 when it does not tell.
int terminal_columns(int fd);

// "\n" when the terminal's output modes turn it into CR LF (OPOST and
// ONLCR), "\r\n" otherwise.
std::string terminal_line_break(int fd);

// Installs the signal handling for the life of the session and, when input_fd
// is a terminal, puts it into raw mode (or, see RawMode, does so for each
// wait for a key). The destructor restores the terminal's modes exactly and
// the signal dispositions found at start.
//
// SIGINT records a break request and never ends the process; a write blocked
// on a stalled output gives way to it (see write_fully). SIGPIPE is ignored,
// so a closed output shows as EPIPE. SIGTERM, SIGHUP, SIGQUIT and the crash
// signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) restore the modes, end a
// line left open on standard output where that cannot block (see
// note_line_open) and then take their default action; where neither standard
// input nor standard output is a terminal they are left as found. SIGTSTP
// restores the modes and stops (handled only where the input terminal's modes
// are the session's); SIGCONT takes raw mode again and leaves a resume
// notice. A signal that was ignored when the process started (as a shell does
// for background jobs) stays ignored.
//
// With RawMode::while_awaiting_key (standard output is not this terminal, as
// in `kelvo | less` or `kelvo | tee`, so another program may read and set
// the terminal meanwhile) raw mode is in force only while the keyboard waits
// for a key, and the terminal is otherwise left in the modes it had. The
// modes are given back only while they are the ones this session set: once
// another program has set its own, they are that program's to restore. A
// program that saved this session's raw mode and put it back is undone at
// the next end of a wait and at the end of the session.
enum class RawMode { whole_session, while_awaiting_key };

class TerminalSession {
 public:
  explicit TerminalSession(int input_fd, RawMode when = RawMode::whole_session);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool raw() const;
};

// The break request, set by the SIGINT handler at the moment the key is
// pressed. It is process-wide because a signal handler can reach nothing else.
bool break_requested();
bool take_break_request();  // tests and clears
// A break came since the session started (or the last reset), taken or not:
// the run ends by it, and its last writes must not wait on a stalled output.
bool break_came_in_session();
void reset_break_request(); // for tests: clears the flags and the wake-up pipe

// The display tells whether its output now stands after text on a line it has
// not ended. An ending signal then writes a line break to standard output
// before the terminal is given back, as the normal close-down would, so that
// the shell's prompt starts on a line of its own. Async-signal-safe; the flag
// is process-wide, like the signals.
void note_line_open(bool open);

// Ends the process by SIGINT, as a Unix program does after a user break, so
// that the parent (a shell loop) sees the interrupt: the default disposition,
// SIGINT unblocked and raised; _exit(130) should it come back. Call it after
// the session is gone, so that the terminal is already restored.
[[noreturn]] void end_by_interrupt();

// Ends the process as a filter ends when the reader of its output has gone:
// on POSIX by SIGPIPE, its default disposition, unblocked and raised (the
// shell sees 141, and `set -o pipefail` the death of a writer that had
// nothing left to say); _exit(128 + SIGPIPE) should it come back. Where the
// system has no such signal (Windows, the page), quietly with status 1. The
// program ignores SIGPIPE while it runs so that a write reports EPIPE and the
// terminal's modes are given back first: call this after the session is gone.
[[noreturn]] void end_by_broken_pipe();

}  // namespace kelvo::platform
