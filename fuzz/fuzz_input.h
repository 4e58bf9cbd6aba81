// What the fuzz targets share: a check that stops the process with a message
// (libFuzzer keeps the input that stopped it as a crash, and the replay main
// fails its test), and a reader that takes fixed fields from the front of an
// input, giving zeros once the input runs out so that every input is usable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "runtime/extended.h"

// A macro so that the message can name the failed condition and its line.
#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::kelvo::fuzz::check_failed(#condition, __FILE__, __LINE__))

namespace kelvo::fuzz {

[[noreturn]] inline void check_failed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
  std::abort();
}

// The 80-bit fields, through the runtime's one helper for them, so that the
// targets hold on every processor, binary128 long double included.
inline Extended extended_from_fields(std::uint64_t significand, std::uint16_t sign_exponent) {
  return from_extended_bits(
      {(sign_exponent & 0x8000) != 0, static_cast<std::uint16_t>(sign_exponent & 0x7FFF), significand});
}

inline unsigned biased_exponent(Extended value) { return extended_bits(value).biased_exponent; }

inline bool same_bits(Extended a, Extended b) {
  const ExtendedBits x = extended_bits(a);
  const ExtendedBits y = extended_bits(b);
  return x.sign == y.sign && x.biased_exponent == y.biased_exponent && x.significand == y.significand;
}

class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

  // Little-endian, zero-padded past the end.
  std::uint64_t u64() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 8) value |= std::uint64_t{byte()} << shift;
    return value;
  }

  // Any 80-bit pattern: 64-bit significand (integer bit included, so
  // unnormals, pseudo-denormals and pseudo-NaNs come out too), then 16 bits
  // of sign and biased exponent.
  Extended extended() {
    const std::uint64_t significand = u64();
    const auto sign_exponent = static_cast<std::uint16_t>(byte() | (byte() << 8));
    return extended_from_fields(significand, sign_exponent);
  }

  std::string_view rest() {
    const std::string_view text(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
    at_ = size_;
    return text;
  }

  std::size_t left() const { return size_ - at_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace kelvo::fuzz
