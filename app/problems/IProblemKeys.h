#pragma once
// The entries listed in Problems, by key, as a feature that keeps entries of its own finds those it left.

#include <string>
#include <vector>

namespace qv::app {

class IProblemKeys {
 public:
  virtual ~IProblemKeys() = default;
  // The keys listed in Problems now.
  virtual std::vector<std::u16string> problemKeys() const = 0;
};

}  // namespace qv::app
