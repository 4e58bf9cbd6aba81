// Waiting and reading for the fd keyboard on Windows. A console is read as
// input records, translated to keys; a pipe or file as bytes through the
// stream decoder. Every wait on input is also a wait on the wake event, so a
// Ctrl+C ends it at once.
#include "platform/fd_keyboard.h"
#include "platform/windows/system.h"

namespace kelvo::platform {
namespace {

// An anonymous pipe cannot be waited on: while it is empty, it is looked at
// again this often, the wake event being waited on in between.
constexpr DWORD pipe_poll_ms = 20;

ConsoleKeyEvent key_event_of(const KEY_EVENT_RECORD& record) {
  ConsoleKeyEvent event;
  event.key_down = record.bKeyDown != 0;
  event.repeat_count = record.wRepeatCount;
  event.virtual_key = record.wVirtualKeyCode;
  event.character = static_cast<char16_t>(record.uChar.UnicodeChar);
  event.control_state = record.dwControlKeyState;
  return event;
}

}  // namespace

KeyInput open_key_input(int fd, KeySource source) { return {.fd = fd, .source = source, .console_keys = {}}; }

InputWait wait_for_input(KeyInput& input, int timeout_ms) {
  const DWORD timeout = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
  const HANDLE handle = windows::handle_of(input.fd);
  if (input.source == KeySource::terminal) {
    const HANDLE watched[2] = {handle, windows::wake_event()};
    const DWORD count = watched[1] != nullptr ? 2 : 1;
    const DWORD woke = ::WaitForMultipleObjects(count, watched, FALSE, timeout);
    if (woke == WAIT_TIMEOUT) return InputWait::timed_out;
    if (woke == WAIT_OBJECT_0) return InputWait::readable;
    if (woke == WAIT_OBJECT_0 + 1) {
      windows::drain_wake_event();  // the flag tells what woke us
      return InputWait::woken;
    }
    return InputWait::ended;  // the console cannot be waited on
  }
  // A file or the NUL device can always be read at once (to its end, at worst).
  if (::GetFileType(handle) == FILE_TYPE_PIPE) {
    DWORD available = 0;
    // A pipe whose writer has gone fails the peek: the read tells the end.
    while (::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) != 0 && available == 0) {
      const HANDLE wake = windows::wake_event();
      if (wake == nullptr) {
        ::Sleep(pipe_poll_ms);
      } else if (::WaitForSingleObject(wake, pipe_poll_ms) == WAIT_OBJECT_0) {
        windows::drain_wake_event();  // the flag tells what woke us
        return InputWait::woken;
      }
    }
  }
  return InputWait::readable;
}

// A console record at a time: each is one key, perhaps repeated, and a paste
// arrives as many. A pipe or file one buffer's worth at a time.
bool read_input(KeyInput& input, KeyDecoder& decoder) {
  const HANDLE handle = windows::handle_of(input.fd);
  if (input.source == KeySource::terminal) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (::ReadConsoleInputW(handle, &record, 1, &read) == 0) return false;  // the console is gone
    if (read == 1 && record.EventType == KEY_EVENT) input.console_keys.translate(key_event_of(record.Event.KeyEvent));
    return true;
  }
  char bytes[4096];
  DWORD read = 0;
  if (::ReadFile(handle, bytes, sizeof bytes, &read, nullptr) != 0 && read > 0) {
    decoder.feed({bytes, read});
    return true;
  }
  return false;  // end of file, a closed pipe (ERROR_BROKEN_PIPE), or no input at all
}

// Records in the console's queue, bytes in a pipe; a file or the NUL device
// can always be read at once (to its end, at worst).
bool input_waiting(const KeyInput& input) {
  const HANDLE handle = windows::handle_of(input.fd);
  if (input.source == KeySource::terminal) {
    DWORD events = 0;
    return ::GetNumberOfConsoleInputEvents(handle, &events) != 0 && events > 0;
  }
  switch (::GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      // A pipe whose writer has gone is readable: the read tells the end.
      return ::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) == 0 || available > 0;
    }
    case FILE_TYPE_DISK:
    case FILE_TYPE_CHAR:
      return true;
    default:
      return false;
  }
}

std::optional<Key> held_key(KeyInput& input) { return input.console_keys.next_key(); }

void discard_input(KeyInput& input, bool ended) {
  input.console_keys.clear();
  if (input.source == KeySource::terminal && !ended) ::FlushConsoleInputBuffer(windows::handle_of(input.fd));
}

// A console program is never stopped and resumed, and its console needs no
// mode of its own for a wait.
bool take_resume_notice(KeyInput&) { return false; }
void end_waits(KeyInput&) {}

}  // namespace kelvo::platform
