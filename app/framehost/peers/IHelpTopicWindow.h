#pragma once
// A window of its own whose Help page follows what it shows: Help and F1 in it open that page. The
// windows implement it so that Help need not know each of them.

#include <string_view>

namespace qv::app {

class IHelpTopicWindow {
 public:
  virtual ~IHelpTopicWindow() = default;
  virtual std::u16string_view helpTopic() const = 0;
};

}  // namespace qv::app
