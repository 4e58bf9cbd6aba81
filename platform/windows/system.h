// What the Windows files of the platform layer share: the handles behind the
// C run-time's descriptors, text between UTF-8 and the system's UTF-16, Win32
// error codes as the errno values the platform headers promise, and the
// console state that the terminal session owns.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <string_view>

namespace kelvo::platform::windows {

// The system handle of a descriptor; INVALID_HANDLE_VALUE when it has none.
HANDLE handle_of(int fd);

// Whether the handle is a console (GetConsoleMode works on it): a pipe, a
// file or the NUL device is not, whatever the C run-time's isatty says.
bool is_console(HANDLE handle);

// Ill-formed input becomes U+FFFD, as the system's own conversions make it.
std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

// The nearest errno for a Win32 error code (ERROR_NO_DATA is EPIPE, a full
// disk ENOSPC, a missing path ENOENT ...); EIO for those without one.
int errno_from_error(DWORD error);

// The terminal session's console state, for the keyboard and the display.
// Signalled whenever a break request arrived since the last drain_wake_event.
HANDLE wake_event();
void drain_wake_event();
// The console shows virtual-terminal sequences (the session turned that on
// for the console output, and the console took it).
bool console_escapes();

}  // namespace kelvo::platform::windows
