/*
 * Counts the cores in the affinity mask, falling back to the hardware count and then to 1.
 */
#include "core/system/UsableCores.h"

#include <sched.h>

#include <thread>

namespace qv::sys {

unsigned usableCores() {
  unsigned count = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) count = static_cast<unsigned>(CPU_COUNT(&set));
  if (count == 0) count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : count;
}

}  // namespace qv::sys
