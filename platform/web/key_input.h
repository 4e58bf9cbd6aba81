// The fd keyboard's input in the page: the bytes the page queues for the
// terminal widget's keys.
#pragma once

#include "platform/key_decoder.h"

namespace kelvo::platform {

struct KeyInput {
  KeySource source = KeySource::stream;
  bool ended = false;  // the page said the input has ended; what it queued is still read
};

}  // namespace kelvo::platform
