/*
 * Reports the hardware's thread count, or one when it is unknown.
 */
#include "platform/processors.h"

#include <thread>

namespace kelvo::platform {

unsigned usable_processors() {
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

}  // namespace kelvo::platform
