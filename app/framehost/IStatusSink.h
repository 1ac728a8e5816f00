#pragma once
// The status strip as a feature sees it: one message at a time, shown as a problem or not.

#include <string>

namespace qv::app {

class IStatusSink {
 public:
  virtual ~IStatusSink() = default;
  virtual void setStatus(const std::u16string& text, bool problem) = 0;
};

}  // namespace qv::app
