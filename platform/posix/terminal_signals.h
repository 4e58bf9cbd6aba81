// What the POSIX terminal session shares with the other POSIX files of the
// platform layer: raw mode for each wait, the resume notice SIGCONT leaves,
// and the pipe that wakes a wait when a signal's flag is set.
#pragma once

namespace kelvo::platform {

// Around a wait for a key: raw mode for the wait, where the session takes it
// only then (RawMode::while_awaiting_key); nothing otherwise, and nothing
// without a session.
void begin_key_wait();
void end_key_wait();

// The resume notice, left by SIGCONT: the process went on after a stop (or
// was sent SIGCONT without one), and whatever held the terminal meanwhile
// may have overwritten the screen. Tests and clears.
bool take_resume_notice();

// Readable whenever a break request or a resume notice arrived since the last
// drain, so a wait on input can also wait for them: -1 while no session was
// ever opened. The flags say what happened; the pipe only wakes. Drain it only
// when poll says it is readable, so that no read fails.
int wake_up_fd();
void drain_wake_up();

}  // namespace kelvo::platform
