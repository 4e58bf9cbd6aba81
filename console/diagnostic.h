// The program's own lines on standard error and its exit statuses: every
// failure is one line "kelvo: WHAT", and any input a line shows (a value, an
// option word, a file name, a typed entry) goes through quoted_input, so that
// the line stays one line, sends no control sequence to the reader's terminal
// and stays short. Where the line goes (through the console after the screen's
// output, or straight to standard error) is the caller's.
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// The exit statuses of the program. A user break ends the process by SIGINT
// itself (the shell then sees 130), so it has no number here.
inline constexpr int success_status = 0;
inline constexpr int failure_status = 1;      // a run-time error, unreadable input, unwritable output
inline constexpr int usage_error_status = 2;  // refused before anything ran

// "kelvo: " and what, without a line end.
std::string diagnostic_line(std::string_view what);

// "kelvo: cannot write the output: REASON", for the errno of a failed write.
std::string output_failure_line(int error_number);

// Whether a failed write failed because its reader has gone (EPIPE). Such a
// run writes no line: it ends as a filter does when the program reading it
// has stopped (platform::end_by_broken_pipe), so that `kelvo ... | head`
// says nothing. A full disk, a file size limit or an I/O error keeps its line.
bool reader_gone(int error_number);

// Writes a line formed by diagnostic_line and a line end to standard error,
// straight to its descriptor; a failing standard error has nowhere to be
// reported. The dialogue's lines go through its console instead, after the
// screen's output (platform::ProcessConsole::write_diagnostic).
void write_diagnostic_line(std::string_view line);

// A number as a message shows it: the shortest text that reads back to the
// same Single or double, with no '+' in an exponent ("170", "1e30", "inf").
std::string message_number(float value);
std::string message_number(double value);

// Input at most this many bytes long is shown whole; longer input is cut at
// a character boundary and "..." marks the cut.
inline constexpr std::size_t max_shown_input_bytes = 64;

// Input as a message shows it: printable ASCII and well-formed UTF-8 as they
// are; a backslash doubled; \t, \n and \r as written in C; ESC as \033; every
// other control character (C0, DEL, C1) and every byte that is not part of
// well-formed UTF-8 as \xNN. Quotes around it are the caller's.
std::string quoted_input(std::string_view input);

}  // namespace kelvo
