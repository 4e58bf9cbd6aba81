#include "platform/atomic_write.h"

namespace kelvo::platform {

// A Windows pipe makes no promise of whole writes to its reader.
std::size_t atomic_write_limit(int) { return 0; }

}  // namespace kelvo::platform
