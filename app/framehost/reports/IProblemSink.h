#pragma once
// The Problems list as a feature sees it: an entry per key, listed while its cause lasts.

#include <string>

#include "app/framehost/reports/FrameProblem.h"

namespace qv::app {

class IProblemSink {
 public:
  virtual ~IProblemSink() = default;
  // Lists the problem, or refreshes the entry of its key; with `onlyIfAbsent` a listed key stays.
  virtual void setProblem(FrameProblem problem, bool onlyIfAbsent) = 0;
  // Withdraws the entry of the key once its cause is gone.
  virtual void clearProblem(const std::u16string& key) = 0;
};

}  // namespace qv::app
