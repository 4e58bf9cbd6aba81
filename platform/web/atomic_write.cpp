#include "platform/atomic_write.h"

namespace kelvo::platform {

// The page takes each write whole.
std::size_t atomic_write_limit(int) { return 0; }

}  // namespace kelvo::platform
