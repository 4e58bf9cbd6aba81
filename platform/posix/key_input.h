// The fd keyboard's input on POSIX: a descriptor, waited on with poll beside
// the terminal layer's wake-up pipe.
#pragma once

#include "platform/key_decoder.h"

namespace kelvo::platform {

struct KeyInput {
  int fd = -1;
  KeySource source = KeySource::stream;
  bool key_wait = false;  // begin_key_wait ran for the wait_key in progress
};

}  // namespace kelvo::platform
