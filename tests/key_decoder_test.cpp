// Bytes in, keys out, for both decoders; the end of the wait for the rest of
// a sequence is given explicitly, so nothing here sleeps.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace kelvo::platform {
namespace {

// Keys as text: the editor's named codes by name, other character codes in
// decimal, "<-" for the Left arrow.
std::string describe(const Key& key) {
  if (key.kind == KeyKind::left_arrow) return "<-";
  if (key.is(KeyCode::enter)) return "Enter";
  if (key.is(KeyCode::backspace)) return "BS";
  if (key.is(KeyCode::escape)) return "Esc";
  return std::to_string(key.code);
}

void take_all(KeyDecoder& decoder, InputGap gap, std::string& out) {
  while (const auto key = decoder.next_key(gap)) {
    if (!out.empty()) out += ' ';
    out += describe(*key);
  }
}

// All bytes in one read, then the wait runs out.
std::string decode(KeySource source, std::string_view bytes) {
  KeyDecoder decoder(source);
  decoder.feed(bytes);
  std::string out;
  take_all(decoder, InputGap::open, out);
  take_all(decoder, InputGap::elapsed, out);
  return out;
}

// One byte per read, each arriving before the wait runs out.
std::string decode_bytewise(KeySource source, std::string_view bytes) {
  KeyDecoder decoder(source);
  std::string out;
  for (const char byte : bytes) {
    decoder.feed({&byte, 1});
    take_all(decoder, InputGap::open, out);
  }
  take_all(decoder, InputGap::elapsed, out);
  return out;
}

struct Row {
  std::string bytes;
  std::string keys;
};

TEST(TerminalKeyDecoder, TableOfInputs) {
  using namespace std::string_literals;
  const Row rows[] = {
      // Enter and Backspace folds; CR LF is one Enter, a second CR another.
      {"\r", "Enter"}, {"\n", "Enter"}, {"\r\n", "Enter"}, {"\r\r", "Enter Enter"},
      {"\n\n", "Enter Enter"}, {"\r\n\n", "Enter Enter"}, {"\x7f", "BS"}, {"\b", "BS"},
      // Other control bytes are their codes.
      {"\t", "9"}, {"\x01", "1"}, {"\0"s, "0"},
      // Escape alone, and sequences.
      {"\x1b", "Esc"}, {"\x1b\x1b", "Esc Esc"}, {"\x1b\r", "Esc Enter"},
      {"\x1b[D", "<-"}, {"\x1bOD", "<-"}, {"\x1b[Dx", "<- 120"},
      {"\x1b[C", "0"}, {"\x1b[A", "0"}, {"\x1b[1;5C", "0"}, {"\x1b[1;5D", "0"},
      {"\x1b[1;2D", "0"}, {"\x1b[3~", "0"}, {"\x1b[2~", "0"}, {"\x1b[H", "0"},
      {"\x1b[15~", "0"}, {"\x1b[24;5~", "0"}, {"\x1bOP", "0"}, {"\x1bO5P", "0"},
      {"\x1b[[A", "0"}, {"\x1bx", "0"}, {"\x1b[3~1", "0 49"},
      // Cut-off sequences: decided when the wait runs out, or broken by a
      // byte that cannot continue them (that byte is a key of its own).
      {"\x1b[", "0"}, {"\x1b[12", "0"}, {"a\x1b", "97 Esc"}, {"\x1b[1\r", "0 Enter"},
      // UTF-8 characters: their code page 437 codes, 0 without one.
      {"\xc3\xa9", "130"}, {"\xc3\x87", "128"}, {"\xe2\x96\x91", "176"}, {"\xc2\xa0", "255"},
      {"\xe2\x82\xac", "0"}, {"\xf0\x9f\x98\x80", "0"}, {"A\xc3\xa9z", "65 130 122"},
      // Ill-formed UTF-8: one code 0 per maximal ill-formed part.
      {"\xc3", "0"}, {"\xc3" "A", "0 65"}, {"\x80", "0"}, {"\xe2\x82" "A", "0 65"},
      {"\xe2\x82", "0"}, {"\xc0\xaf", "0 0"}, {"\xed\xa0\x80", "0 0 0"},
      {"\xf4\x90\x80\x80", "0 0 0 0"}, {"\xf8", "0"}, {"\xff\xc3\xa9", "0 130"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.bytes));
    EXPECT_EQ(decode(KeySource::terminal, row.bytes), row.keys);
    EXPECT_EQ(decode_bytewise(KeySource::terminal, row.bytes), row.keys);
  }
}

// A control sequence far longer than any terminal sends is still one key,
// ending at its final byte, wherever the reads split it.
TEST(TerminalKeyDecoder, LongSequenceIsOneKeyHoweverSplit) {
  const std::string csi_params = "\x1b[" + std::string(40, '1');
  const Row rows[] = {
      {csi_params + "A", "0"},
      {csi_params + "A5", "0 53"},
      {csi_params + "  ~5", "0 53"},          // intermediates, then the final byte
      {csi_params + " 1", "0 49"},            // a parameter after an intermediate breaks it off
      {csi_params + "\r", "0 Enter"},         // so does a control byte
      {"\x1bO" + std::string(40, ';') + "P", "0"},
      {csi_params, "0"},                      // cut off by the end of the wait
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.bytes));
    EXPECT_EQ(decode(KeySource::terminal, row.bytes), row.keys);
    EXPECT_EQ(decode_bytewise(KeySource::terminal, row.bytes), row.keys);
    for (std::size_t split = 1; split < row.bytes.size(); ++split) {
      KeyDecoder decoder(KeySource::terminal);
      std::string out;
      decoder.feed(std::string_view(row.bytes).substr(0, split));
      take_all(decoder, InputGap::open, out);
      decoder.feed(std::string_view(row.bytes).substr(split));
      take_all(decoder, InputGap::open, out);
      take_all(decoder, InputGap::elapsed, out);
      EXPECT_EQ(out, row.keys) << "split after " << split;
    }
  }
}

// A paste of Escape keys read in pieces ends every piece with an unfinished
// ESC; what the decoder holds must not grow with the length of the paste.
TEST(TerminalKeyDecoder, LongPasteHoldsNoMoreThanOnePiece) {
  KeyDecoder decoder(KeySource::terminal);
  const std::string piece(256, '\x1b');
  std::size_t escapes = 0;
  std::size_t most_held = 0;
  for (int i = 0; i < 4000; ++i) {
    decoder.feed(piece);
    most_held = std::max(most_held, decoder.held());
    while (const auto key = decoder.next_key()) escapes += key->is(KeyCode::escape) ? 1 : 0;
  }
  while (const auto key = decoder.next_key(InputGap::elapsed)) escapes += key->is(KeyCode::escape);
  EXPECT_EQ(escapes, 4000 * piece.size());
  EXPECT_LE(most_held, piece.size() + 1);
}

TEST(TerminalKeyDecoder, UnfinishedSequenceWaitsForMoreBytes) {
  KeyDecoder decoder(KeySource::terminal);
  decoder.feed("a\x1b");
  ASSERT_EQ(describe(*decoder.next_key()), "97");
  EXPECT_FALSE(decoder.next_key().has_value());
  EXPECT_TRUE(decoder.sequence_open());
  decoder.feed("[");
  EXPECT_FALSE(decoder.next_key().has_value());
  decoder.feed("D");
  EXPECT_FALSE(decoder.sequence_open());
  EXPECT_EQ(describe(*decoder.next_key()), "<-");
  EXPECT_TRUE(decoder.empty());
}

// Read after the wait has run out, the sequence behind a CR LF is decided at
// once: nothing stays held for a key that may never come.
TEST(TerminalKeyDecoder, SequenceAfterASwallowedLfIsDecidedOnceTheWaitIsOver) {
  for (const std::string_view bytes : {"\r\n\x1b", "\r\n\x1b[", "\r\n\xc3"}) {
    KeyDecoder decoder(KeySource::terminal);
    decoder.feed(bytes);
    std::string out;
    take_all(decoder, InputGap::elapsed, out);
    EXPECT_EQ(out, bytes.size() == 3 && bytes[2] == '\x1b' ? "Enter Esc" : "Enter 0") << out;
    EXPECT_TRUE(decoder.empty());
  }
}

TEST(TerminalKeyDecoder, ClearDropsBytesAndTheCrJustSeen) {
  KeyDecoder decoder(KeySource::terminal);
  decoder.feed("\r12\x1b[");
  ASSERT_EQ(describe(*decoder.next_key()), "Enter");
  decoder.clear();
  EXPECT_TRUE(decoder.empty());
  EXPECT_FALSE(decoder.sequence_open());
  decoder.feed("\n");
  EXPECT_EQ(describe(*decoder.next_key()), "Enter");
}

// Every glyph the display sends, typed back, is the code it was sent for.
TEST(TerminalKeyDecoder, GlyphsDecodeToTheirCodes) {
  for (unsigned code = 1; code < 256; ++code) {
    const std::string_view glyph = cp437_glyph(static_cast<std::uint8_t>(code));
    if (code < 0x20 || code >= 0x7F) {
      EXPECT_GE(static_cast<unsigned char>(glyph[0]), 0x80u) << code;  // never a control byte
    }
    KeyDecoder decoder(KeySource::terminal);
    decoder.feed(glyph);
    const std::optional<Key> key = decoder.next_key();
    ASSERT_TRUE(key.has_value()) << code;
    EXPECT_EQ(key->code, code);
    EXPECT_TRUE(decoder.empty()) << code;
  }
  EXPECT_EQ(cp437_glyph(0), " ");
  EXPECT_EQ(cp437_code(0x20AC), std::nullopt);
  EXPECT_EQ(cp437_code(0x07), std::nullopt);
}

TEST(StreamKeyDecoder, EveryByteIsOneKey) {
  using namespace std::string_literals;
  const Row rows[] = {
      {"\r", "Enter"}, {"\n", "Enter"}, {"\r\n", "Enter"}, {"\n\r", "Enter Enter"},
      {"\r\r\n", "Enter Enter"}, {"1\r\n2\n", "49 Enter 50 Enter"}, {"\x7f", "BS"},
      {"\b", "BS"}, {"\x1b", "Esc"}, {"\x1b[D", "Esc 91 68"}, {"\xc3\xa9", "195 169"},
      {"\t", "9"}, {"\0"s, "0"}, {"\x03", "3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.bytes));
    EXPECT_EQ(decode(KeySource::stream, row.bytes), row.keys);
    EXPECT_EQ(decode_bytewise(KeySource::stream, row.bytes), row.keys);
  }
}

}  // namespace
}  // namespace kelvo::platform
