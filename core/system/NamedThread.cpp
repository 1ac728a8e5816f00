/*
 * Names the calling thread, cutting first because pthread_setname_np refuses longer names.
 */
#include "core/system/NamedThread.h"

#include <pthread.h>

namespace qv::sys {

void setCurrentThreadName(std::string_view name) {
  std::string cut(name.substr(0, kThreadNameBytes));
  ::pthread_setname_np(::pthread_self(), cut.c_str());
}

}  // namespace qv::sys
