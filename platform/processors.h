// How many processors this process may run on, for the number of a sweep's
// workers: a process held to fewer processors than the machine has (taskset,
// a container's CPU set) gains nothing from more workers than it may use,
// and loses to their switching.
#pragma once

namespace kelvo::platform {

// At least 1.
unsigned usable_processors();

}  // namespace kelvo::platform
