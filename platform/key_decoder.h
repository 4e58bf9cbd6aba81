// Bytes to keys, with no reading and no clock: the keyboard feeds whatever
// bytes it has read and tells the decoder when the short wait for the rest of
// an escape sequence or UTF-8 character is over. Reading, waiting and the
// break key belong to the fd keyboard.
//
// Vocabulary, terminal input (raw mode, UTF-8):
//   CR (Ctrl+M), LF (Ctrl+J)       Enter, code 13; an LF right after a CR
//                                  is the same Enter (pasted CR LF text)
//   DEL (127), BS (Ctrl+H)         Backspace, code 8
//   ESC alone                      Escape, code 27, once the wait is over
//   ESC [ D, ESC O D               the Left arrow
//   ESC [ params intermediates final (CSI), ESC O params final (SS3),
//   ESC [ [ x (console F-keys), ESC + printable (Alt+key)
//                                  one key with code 0, however long
//                                  (a long one is not held, only skipped)
//   NUL                            code 0
//   other control bytes            their own codes (Tab 9, Ctrl+A 1, ...)
//   UTF-8 character                its code page 437 code, or 0 without one
//   ill-formed UTF-8               one key with code 0 for each maximal
//                                  ill-formed part (a lead byte with the
//                                  continuation bytes that fitted it, or a
//                                  lone byte that starts nothing)
// Plain stream input: every byte is a key; CR, LF and CR LF are each one
// Enter (13); BS and DEL are Backspace (8); nothing else is translated.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace kelvo::platform {

enum class KeySource { terminal, stream };

// Whether the rest of an unfinished sequence may still arrive (open), or the
// wait for it is over (elapsed) and the sequence must be decided as it stands.
enum class InputGap { open, elapsed };

class KeyDecoder {
 public:
  explicit KeyDecoder(KeySource source) : source_(source) {}

  void feed(std::string_view bytes);

  // The next key, or none when no byte is left or the bytes left begin a
  // sequence that is not complete while the gap is still open.
  std::optional<Key> next_key(InputGap gap = InputGap::open);

  // The bytes left begin an unfinished sequence: more bytes decide it, or
  // the end of a short wait does.
  bool sequence_open() const;

  bool empty() const { return start_ == bytes_.size(); }
  void clear();

  // The bytes held, decoded or not: at most one feed and the unfinished
  // sequence before it.
  std::size_t held() const { return bytes_.size(); }

 private:
  // Where the skipping of a long control sequence stands.
  enum class LongSequence { none, parameters, intermediates };

  std::optional<Key> next_terminal_key(InputGap gap);
  std::optional<Key> skip_long_sequence(InputGap gap);
  std::optional<Key> next_stream_key();
  std::optional<Key> control_key(unsigned char byte);

  KeySource source_;
  std::string bytes_;
  std::size_t start_ = 0;  // first byte not yet decoded
  bool after_cr_ = false;  // the last key was an Enter given by CR
  LongSequence long_sequence_ = LongSequence::none;
};

}  // namespace kelvo::platform
