// The PC character set (code page 437) as Unicode: the glyph a terminal shows
// for each 8-bit code, and the code a typed Unicode character stands for. It
// knows nothing about where bytes come from or go; the terminal display and
// the terminal key decoder use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvo::platform {

// The UTF-8 text of the glyph for a code. Printable ASCII is itself; code 0
// is a blank (the PC screen shows nothing there); 1..31 and 127 are the
// PC's pictures (faces, suits, arrows, the house), 128..255 its accented
// letters, box drawing and Greek, 255 a no-break space.
std::string_view cp437_glyph(std::uint8_t code);

// The one-column stand-in for a code on a terminal whose character set is not
// UTF-8: printable ASCII is itself, the blank glyphs (codes 0 and 255) are a
// blank, and every other picture is a '?'.
char cp437_ascii(std::uint8_t code);

// The code whose glyph is this code point, or none. U+0020..U+007E give
// themselves; control code points (which no glyph has) give none.
std::optional<std::uint8_t> cp437_code(char32_t code_point);

}  // namespace kelvo::platform
