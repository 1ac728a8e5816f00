#pragma once
// libuna's own definition of a call that an executable answers in its place (eventlog/exported/): the
// answers here leave to it what they do not make themselves.

#include <dlfcn.h>

#include <atomic>

#include "eventlog/evtx/EvtxReaderLimits.h"

namespace qv {

// libuna's own definition of `name`, kept once found. The reader loads libevtx with RTLD_LOCAL, out of
// the scope that RTLD_NEXT searches; then the loaded library is asked. Nothing while no libuna is
// loaded, and then nothing is kept.
template <typename Call>
Call libunasOwnCall(std::atomic<Call>& kept, const char* name) {
  if (Call call = kept.load(std::memory_order_acquire)) return call;
  void* found = ::dlsym(RTLD_NEXT, name);
  if (found == nullptr) {
    if (void* library = ::dlopen(kEvtxLibraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD))
      found = ::dlsym(library, name);
  }
  const auto call = reinterpret_cast<Call>(found);
  kept.store(call, std::memory_order_release);
  return call;
}

}  // namespace qv
