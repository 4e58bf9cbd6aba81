// The calls between the browser platform and the page's script, which owns
// the terminal widget, the queue of typed bytes and the files a run hands
// over. Each module instance serves one run: the script gives it its hooks
// before main starts (see web/kelvo-page.js). Only platform/web includes this.
#pragma once

#include <cstddef>

namespace kelvo::platform::web {

// Whether the run has the page's terminal; a run without one (the form's) is
// like a program whose descriptors are pipes and files.
bool has_terminal();

// Hands bytes written to descriptor fd (1 or 2) to the page.
void write_bytes(int fd, const char* bytes, std::size_t size);

enum class InputWait { ready, timed_out, ended };

// Waits, without blocking the page, until typed bytes or a break request are
// there, timeout_ms ran out (-1 waits for ever), or the input has ended (a
// run without the terminal has none).
InputWait wait_input(int timeout_ms);

// Moves up to size typed bytes into bytes; how many.
std::size_t take_input(char* bytes, std::size_t size);
bool input_waiting();
void discard_input();

// The break key (Ctrl+C on the terminal) sets this flag as it is pressed,
// as the terminal's line discipline would, and drops what was typed ahead.
bool break_pending();
void clear_break();

// Hands a whole file to the page under its name.
void hand_over_file(const char* path, const char* bytes, std::size_t size);

}  // namespace kelvo::platform::web
