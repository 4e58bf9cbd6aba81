// Fuzz target for the key decoder. Input: one byte choosing the source
// (terminal or plain stream), one byte giving how many split points follow
// (0..7), those split points as piece lengths, then the bytes read.
//
// The same bytes are decoded fed whole, fed in the chosen pieces and fed one
// byte at a time, with the wait for the rest of a sequence still open
// between pieces and over at the end: read boundaries must not change the
// keys. Without ESC and bytes above 127 the terminal and the stream
// decoders agree (the same folds of Enter and Backspace). After each feed, bytes may stay behind only as the start of an
// unfinished sequence (otherwise the keyboard would wait on a key it holds),
// and once the wait is over nothing stays behind.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/key_decoder.h"

namespace {

using kelvo::platform::InputGap;
using kelvo::platform::Key;
using kelvo::platform::KeyDecoder;
using kelvo::platform::KeyKind;
using kelvo::platform::KeySource;

constexpr std::size_t max_split_points = 7;

void take_keys(KeyDecoder& decoder, InputGap gap, std::vector<Key>& keys) {
  while (const auto key = decoder.next_key(gap)) keys.push_back(*key);
  if (gap == InputGap::open) {
    FUZZ_CHECK(decoder.empty() || decoder.sequence_open());
  } else {
    FUZZ_CHECK(decoder.empty());
  }
}

std::vector<Key> decode(KeySource source, const std::vector<std::string_view>& pieces) {
  KeyDecoder decoder(source);
  std::vector<Key> keys;
  for (std::string_view piece : pieces) {
    decoder.feed(piece);
    take_keys(decoder, InputGap::open, keys);
  }
  take_keys(decoder, InputGap::elapsed, keys);
  return keys;
}

bool plain_ascii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return c != 27 && static_cast<unsigned char>(c) < 0x80; });
}

bool same_keys(const std::vector<Key>& a, const std::vector<Key>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].code != b[i].code) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelvo::fuzz::InputReader input(data, size);
  const KeySource source = (input.byte() & 1) != 0 ? KeySource::stream : KeySource::terminal;
  std::vector<std::size_t> lengths(input.byte() % (max_split_points + 1));
  for (std::size_t& length : lengths) length = input.byte();
  const std::string_view bytes = input.rest();

  const std::vector<Key> whole = decode(source, {bytes});
  FUZZ_CHECK(whole.size() <= bytes.size());
  for (const Key& key : whole) {
    FUZZ_CHECK(key.kind == KeyKind::character ||
               (key.kind == KeyKind::left_arrow && source == KeySource::terminal));
  }

  std::vector<std::string_view> pieces;
  std::size_t at = 0;
  for (std::size_t length : lengths) {
    const std::size_t n = std::min(length, bytes.size() - at);
    pieces.push_back(bytes.substr(at, n));
    at += n;
  }
  pieces.push_back(bytes.substr(at));
  FUZZ_CHECK(same_keys(decode(source, pieces), whole));

  if (plain_ascii(bytes)) {
    const KeySource other = source == KeySource::terminal ? KeySource::stream : KeySource::terminal;
    FUZZ_CHECK(same_keys(decode(other, {bytes}), whole));
  }

  std::vector<std::string_view> single_bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) single_bytes.push_back(bytes.substr(i, 1));
  FUZZ_CHECK(same_keys(decode(source, single_bytes), whole));
  return 0;
}
