// The page's side of each call lives in the object the script passes as the
// module's options (Module.kelvo), so a fresh module instance starts with a
// fresh queue and flags.
#include "platform/web/page_bridge.h"

#include <emscripten.h>

namespace kelvo::platform::web {
namespace {

// clang-format off
EM_JS(int, page_has_terminal, (), { return Module.kelvo.terminal ? 1 : 0; });
// slice copies the bytes out of the module's memory, so the page can keep them after the caller
// has reused its buffer.
EM_JS(void, page_write, (int fd, const char* bytes, int size), {
  Module.kelvo.write(fd, HEAPU8.slice(bytes, bytes + size));
});
// The await suspends the C++ caller while the page's event loop runs, which is how keys can arrive
// during the wait; the build must support such suspension (Asyncify or JSPI).
EM_ASYNC_JS(int, page_wait_input, (int timeout_ms), { return await Module.kelvo.waitInput(timeout_ms); });
// takeInput must give at most size bytes: set copies the whole array to the address without
// knowing the buffer's end.
EM_JS(int, page_take_input, (char* bytes, int size), {
  const taken = Module.kelvo.takeInput(size);
  HEAPU8.set(taken, bytes);
  return taken.length;
});
EM_JS(int, page_input_waiting, (), { return Module.kelvo.inputWaiting() ? 1 : 0; });
EM_JS(void, page_discard_input, (), { Module.kelvo.discardInput(); });
EM_JS(int, page_break_pending, (), { return Module.kelvo.breakPending ? 1 : 0; });
EM_JS(void, page_clear_break, (), { Module.kelvo.breakPending = false; });
// path must end in a NUL, where UTF8ToString stops; the contents go by size and may hold zero
// bytes.
EM_JS(void, page_hand_over_file, (const char* path, const char* bytes, int size), {
  Module.kelvo.file(UTF8ToString(path), HEAPU8.slice(bytes, bytes + size));
});
// clang-format on

int size_arg(std::size_t size) { return static_cast<int>(size < (1u << 30) ? size : (1u << 30)); }

}  // namespace

bool has_terminal() { return page_has_terminal() != 0; }

void write_bytes(int fd, const char* bytes, std::size_t size) {
  // Each call's size must fit an int, so size_arg caps it at 2^30: 2^30 + 5 bytes go as 2^30, then
  // 5, and an empty write makes no call.
  while (size > 0) {
    const int part = size_arg(size);
    page_write(fd, bytes, part);
    bytes += part;
    size -= static_cast<std::size_t>(part);
  }
}

// The page answers 1, 0 or -1.
InputWait wait_input(int timeout_ms) {
  const int waited = page_wait_input(timeout_ms);
  return waited > 0 ? InputWait::ready : waited == 0 ? InputWait::timed_out : InputWait::ended;
}

std::size_t take_input(char* bytes, std::size_t size) {
  return static_cast<std::size_t>(page_take_input(bytes, size_arg(size)));
}

bool input_waiting() { return page_input_waiting() != 0; }
void discard_input() { page_discard_input(); }
bool break_pending() { return page_break_pending() != 0; }
void clear_break() { page_clear_break(); }

void hand_over_file(const char* path, const char* bytes, std::size_t size) {
  page_hand_over_file(path, bytes, size_arg(size));
}

}  // namespace kelvo::platform::web
