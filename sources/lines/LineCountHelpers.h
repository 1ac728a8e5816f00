#pragma once
// A few threads that outlive any one index scan and help its rounds: starting threads for every round of
// a large file cost as much as reading it.

#include <cstddef>
#include <functional>

namespace qv {

class LineCountHelpers {
 public:
  // Runs work(0) to work(parts - 1), each once, on the calling thread and on the helpers that are free,
  // and returns once every part has run. A caller never waits for another caller's parts: what no
  // helper took, it runs itself.
  static void run(std::size_t parts, const std::function<void(std::size_t)>& work);
};

}  // namespace qv
