// Waiting and reading for the keyboard on Windows. A console is read as
// input records, translated to keys; a pipe or file as bytes through the
// stream decoder. The break flag is tested before every wait, and every wait
// on input is also a wait on the wake event, so a Ctrl+C ends it at once.
#include "platform/fd_keyboard.h"

#include "platform/terminal.h"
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

FdKeyboard::FdKeyboard(int fd, KeySource source) : fd_(fd), source_(source), decoder_(source) {}

Key FdKeyboard::wait_key() {
  for (;;) {
    if (break_requested()) return {KeyKind::none, 0};
    if (ready_) {
      const Key key = *ready_;
      ready_.reset();
      return key;
    }
    if (const auto key = console_keys_.next_key()) return *key;
    if (const auto key = decoder_.next_key()) return *key;
    if (ended_) {
      // What is left of a CR LF cut off by the end is decided as it stands.
      if (const auto key = decoder_.next_key(InputGap::elapsed)) return *key;
      return {KeyKind::end_of_input, 0};
    }
    wait_for_input(-1);
  }
}

bool FdKeyboard::wait_for_input(int timeout_ms) {
  const DWORD timeout = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
  if (source_ == KeySource::terminal) {
    const HANDLE watched[2] = {windows::handle_of(fd_), windows::wake_event()};
    const DWORD count = watched[1] != nullptr ? 2 : 1;
    const DWORD woke = ::WaitForMultipleObjects(count, watched, FALSE, timeout);
    if (woke == WAIT_TIMEOUT) return false;
    if (woke == WAIT_OBJECT_0) {
      read_input();
    } else if (woke == WAIT_OBJECT_0 + 1) {
      drain_wake_up();  // the flag tells what woke us
    } else {
      ended_ = true;  // the console cannot be waited on
    }
    return true;
  }
  // A file or the NUL device can always be read at once (to its end, at worst).
  const HANDLE input = windows::handle_of(fd_);
  if (::GetFileType(input) == FILE_TYPE_PIPE) {
    DWORD available = 0;
    // A pipe whose writer has gone fails the peek: the read tells the end.
    while (::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) != 0 && available == 0) {
      const HANDLE wake = windows::wake_event();
      if (wake == nullptr) {
        ::Sleep(pipe_poll_ms);
      } else if (::WaitForSingleObject(wake, pipe_poll_ms) == WAIT_OBJECT_0) {
        drain_wake_up();  // the flag tells what woke us
        return true;
      }
    }
  }
  read_input();
  return true;
}

// A console record at a time: each is one key, perhaps repeated, and a paste
// arrives as many. A pipe or file one buffer's worth at a time.
void FdKeyboard::read_input() {
  const HANDLE input = windows::handle_of(fd_);
  if (source_ == KeySource::terminal) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (::ReadConsoleInputW(input, &record, 1, &read) == 0) {
      ended_ = true;  // the console is gone
    } else if (read == 1 && record.EventType == KEY_EVENT) {
      console_keys_.translate(key_event_of(record.Event.KeyEvent));
    }
    return;
  }
  char bytes[4096];
  DWORD read = 0;
  if (::ReadFile(input, bytes, sizeof bytes, &read, nullptr) != 0 && read > 0) {
    decoder_.feed({bytes, read});
  } else {
    ended_ = true;  // end of file, a closed pipe (ERROR_BROKEN_PIPE), or no input at all
  }
}

bool FdKeyboard::key_ready() {
  if (!ready_) ready_ = console_keys_.next_key();
  if (!ready_) ready_ = decoder_.next_key();
  while (!ready_ && !ended_ && input_waiting()) {
    read_input();
    ready_ = console_keys_.next_key();
    if (!ready_) ready_ = decoder_.next_key();
  }
  return ready_.has_value() && !break_requested();
}

// Records in the console's queue, bytes in a pipe; a file or the NUL device
// can always be read at once (to its end, at worst).
bool FdKeyboard::input_waiting() const {
  const HANDLE input = windows::handle_of(fd_);
  if (source_ == KeySource::terminal) {
    DWORD events = 0;
    return ::GetNumberOfConsoleInputEvents(input, &events) != 0 && events > 0;
  }
  switch (::GetFileType(input)) {
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      // A pipe whose writer has gone is readable: the read tells the end.
      return ::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) == 0 || available > 0;
    }
    case FILE_TYPE_DISK:
    case FILE_TYPE_CHAR:
      return true;
    default:
      return false;
  }
}

bool FdKeyboard::take_break() { return take_break_request(); }

void FdKeyboard::discard_typeahead() {
  ready_.reset();
  decoder_.clear();
  console_keys_.clear();
  if (source_ == KeySource::terminal && !ended_) discard_terminal_input(fd_);
}

}  // namespace kelvo::platform
