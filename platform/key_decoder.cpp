// The two decoders. Each scan looks at the bytes left and says how many of
// them form the next key, or that more are needed; nothing is consumed until
// a key is decided, so a sequence split over several reads decodes the same
// as one read in a piece. The one exception is a control sequence longer than
// anything a terminal sends: its bytes are dropped as they are scanned, so
// that it cannot hold an unbounded amount, and it is decided by the same rule
// as a short one (its final byte ends it).
#include "platform/key_decoder.h"

#include "platform/cp437.h"

namespace kelvo::platform {
namespace {

constexpr unsigned char byte_escape = code_of(KeyCode::escape);

// A control sequence that grows to this many bytes without its final byte
// is no longer held: the rest of it is skipped as it arrives.
constexpr std::size_t longest_sequence = 32;

struct Scan {
  bool complete = false;  // false: the bytes so far may still grow into a key
  std::size_t length = 0;
  Key key;
  bool overlong = false;  // an unfinished control sequence of longest_sequence bytes or more
};

Scan decided(std::size_t length, Key key) { return {true, length, key}; }
Scan no_code(std::size_t length) { return decided(length, character_key(KeyCode::none)); }
Scan unfinished(std::size_t length) { return {false, length, character_key(KeyCode::none)}; }
Scan overlong(std::size_t length) { return {false, length, character_key(KeyCode::none), true}; }

bool in(unsigned char byte, unsigned low, unsigned high) { return byte >= low && byte <= high; }

// After ESC [ or ESC O at `from`: parameter bytes, intermediate bytes, one
// final byte. Only ESC [ D and ESC O D, without parameters, are the Left arrow.
Scan scan_control_sequence(std::string_view s, std::size_t from) {
  std::size_t i = from;
  while (i < s.size() && in(static_cast<unsigned char>(s[i]), 0x30, 0x3F)) ++i;
  while (i < s.size() && in(static_cast<unsigned char>(s[i]), 0x20, 0x2F)) ++i;
  if (i >= longest_sequence) return overlong(from);
  if (i == s.size()) return unfinished(i);
  if (!in(static_cast<unsigned char>(s[i]), 0x40, 0x7E)) return no_code(i);  // broken off
  if (s[i] == 'D' && i == from) return decided(i + 1, {KeyKind::left_arrow, 0});
  return no_code(i + 1);
}

Scan scan_escape(std::string_view s) {
  if (s.size() == 1) return unfinished(1);
  const auto second = static_cast<unsigned char>(s[1]);
  if (second == '[') {
    if (s.size() > 2 && s[2] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
      return s.size() > 3 ? no_code(4) : unfinished(3);
    }
    return scan_control_sequence(s, 2);
  }
  if (second == 'O') return scan_control_sequence(s, 2);
  if (in(second, 0x20, 0x7E)) return no_code(2);  // Alt with a key
  return decided(1, character_key(KeyCode::escape));
}

// The continuation bytes a UTF-8 lead byte needs, and the range its first
// one must lie in (which excludes overlong forms, surrogates and code points
// above U+10FFFF); 0 continuations for a byte that starts no character.
struct Utf8Lead {
  std::size_t continuations = 0;
  unsigned first_low = 0x80;
  unsigned first_high = 0xBF;
};

Utf8Lead utf8_lead(unsigned char lead) {
  if (in(lead, 0xC2, 0xDF)) return {1};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};
  if (in(lead, 0xE1, 0xEF)) return {2};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (in(lead, 0xF1, 0xF3)) return {3};
  if (lead == 0xF4) return {3, 0x80, 0x8F};
  return {};
}

Scan scan_utf8(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  const Utf8Lead form = utf8_lead(lead);
  if (form.continuations == 0) return no_code(1);
  char32_t point = lead & (0x3Fu >> form.continuations);
  for (std::size_t i = 1; i <= form.continuations; ++i) {
    if (i == s.size()) return unfinished(i);
    const auto byte = static_cast<unsigned char>(s[i]);
    const bool fits = i == 1 ? in(byte, form.first_low, form.first_high) : in(byte, 0x80, 0xBF);
    if (!fits) return no_code(i);
    point = (point << 6) | (byte & 0x3Fu);
  }
  return decided(form.continuations + 1, {KeyKind::character, cp437_code(point).value_or(0)});
}

}  // namespace

// The keys taken are dropped here, so what is held is at most one read and
// the unfinished sequence before it, however long the input runs.
void KeyDecoder::feed(std::string_view bytes) {
  bytes_.erase(0, start_);
  start_ = 0;
  bytes_.append(bytes);
}

void KeyDecoder::clear() {
  bytes_.clear();
  start_ = 0;
  after_cr_ = false;
  long_sequence_ = LongSequence::none;
}

bool KeyDecoder::sequence_open() const {
  if (long_sequence_ != LongSequence::none) return true;
  if (source_ != KeySource::terminal || empty()) return false;
  const std::string_view rest = std::string_view(bytes_).substr(start_);
  const auto first = static_cast<unsigned char>(rest[0]);
  if (first == byte_escape) return !scan_escape(rest).complete;
  if (first >= 0x80) return !scan_utf8(rest).complete;
  return false;
}

std::optional<Key> KeyDecoder::next_key(InputGap gap) {
  while (!empty() || long_sequence_ != LongSequence::none) {
    const std::optional<Key> key =
        source_ == KeySource::terminal ? next_terminal_key(gap) : next_stream_key();
    if (key) return key;
    // A swallowed LF: go on with the next byte, unless a sequence after it
    // still waits for its rest. Once the wait is over that sequence is
    // decided now, not held back until another key comes.
    if (gap == InputGap::open && sequence_open()) return std::nullopt;
  }
  return std::nullopt;
}

// Codes 0..127 outside sequences: the Enter and Backspace folds, and the LF
// that belongs to the CR before it.
std::optional<Key> KeyDecoder::control_key(unsigned char byte) {
  const bool lf_after_cr = byte == '\n' && after_cr_;
  after_cr_ = byte == '\r';
  if (lf_after_cr) return std::nullopt;
  if (byte == '\r' || byte == '\n') return character_key(KeyCode::enter);
  if (byte == '\b' || byte == 127) return character_key(KeyCode::backspace);
  return Key{KeyKind::character, byte};
}

std::optional<Key> KeyDecoder::next_stream_key() {
  return control_key(static_cast<unsigned char>(bytes_[start_++]));
}

std::optional<Key> KeyDecoder::next_terminal_key(InputGap gap) {
  if (long_sequence_ != LongSequence::none) return skip_long_sequence(gap);
  const std::string_view rest = std::string_view(bytes_).substr(start_);
  const auto first = static_cast<unsigned char>(rest[0]);
  if (first != byte_escape && first < 0x80) {
    ++start_;
    return control_key(first);
  }
  Scan scan = first == byte_escape ? scan_escape(rest) : scan_utf8(rest);
  if (scan.overlong) {
    after_cr_ = false;
    start_ += scan.length;
    long_sequence_ = LongSequence::parameters;
    return skip_long_sequence(gap);
  }
  if (!scan.complete) {
    if (gap == InputGap::open) return std::nullopt;
    // The wait is over: a lone ESC is the Escape key, any other unfinished
    // sequence one key without a code.
    scan = scan.length == 1 && first == byte_escape
               ? decided(1, character_key(KeyCode::escape))
               : no_code(scan.length);
  }
  after_cr_ = false;
  start_ += scan.length;
  return scan.key;
}

// The same grammar as scan_control_sequence, one byte at a time from the
// first parameter byte: parameters, then intermediates, then the final byte.
std::optional<Key> KeyDecoder::skip_long_sequence(InputGap gap) {
  while (start_ < bytes_.size()) {
    const auto byte = static_cast<unsigned char>(bytes_[start_]);
    if (long_sequence_ == LongSequence::parameters && in(byte, 0x30, 0x3F)) {
      ++start_;
    } else if (in(byte, 0x20, 0x2F)) {
      long_sequence_ = LongSequence::intermediates;
      ++start_;
    } else {
      // A final byte ends the sequence; any other byte broke it off and is a
      // key of its own.
      if (in(byte, 0x40, 0x7E)) ++start_;
      long_sequence_ = LongSequence::none;
      return character_key(KeyCode::none);
    }
  }
  if (gap == InputGap::open) return std::nullopt;
  long_sequence_ = LongSequence::none;
  return character_key(KeyCode::none);
}

}  // namespace kelvo::platform
