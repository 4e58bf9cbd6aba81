// Writing a whole text to a descriptor: the one loop that copes with short
// writes, EINTR and a descriptor left non-blocking by another program. What
// the text is, and when to write it, belongs to the callers (the displays,
// the console's diagnostics, the machine formats).
#pragma once

#include <string_view>

namespace kelvo::platform {

inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

// Writes all of bytes; 0 when it all went out, else the errno of the failure
// (EPIPE, ENOSPC, EFBIG, EBADF, EIO; EIO too for a write that makes no
// progress). EINTR when it gave way to a break (break_came_in_session): a
// write blocked on a full output returns when the break comes, and after it
// a full output is not waited on; the rest is not written then.
int write_fully(int fd, std::string_view bytes);

}  // namespace kelvo::platform
