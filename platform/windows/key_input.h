// The fd keyboard's input on Windows: a console read as input records,
// translated to keys here, or a pipe or file read as bytes.
#pragma once

#include "platform/console_keys.h"
#include "platform/key_decoder.h"

namespace kelvo::platform {

struct KeyInput {
  int fd = -1;
  KeySource source = KeySource::stream;
  ConsoleKeyTranslator console_keys;  // the keys of the console records read
};

}  // namespace kelvo::platform
