#pragma once
// Threads that carry a name, so that a debugger, top -H and a crash report tell them apart.

#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace qv::sys {

// The system keeps 15 bytes of a thread's name: longer names are cut there.
inline constexpr std::size_t kThreadNameBytes = 15;

// Names the calling thread. A failure leaves the inherited name, which is harmless.
void setCurrentThreadName(std::string_view name);

// A thread that names itself before it runs `body` with `args` (copied as std::thread copies them).
template <class Body, class... Args>
std::thread startNamedThread(std::string name, Body&& body, Args&&... args) {
  return std::thread(
      [name = std::move(name)](auto&& run, auto&&... runArgs) {
        setCurrentThreadName(name);
        std::invoke(std::forward<decltype(run)>(run), std::forward<decltype(runArgs)>(runArgs)...);
      },
      std::forward<Body>(body), std::forward<Args>(args)...);
}

}  // namespace qv::sys
