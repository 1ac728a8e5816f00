#pragma once
// The toolbar's search box as the settings window hands it the remembered search terms again (they
// were cleared).

#include <string>
#include <vector>

namespace qv::app {

class ITitleSearchHistory {
 public:
  virtual ~ITitleSearchHistory() = default;
  // The box offers these terms once it exists; nothing before the window is created.
  virtual void setSearchHistory(const std::vector<std::u16string>& history) = 0;
};

}  // namespace qv::app
