#pragma once
// The find bar as the settings window hands it the remembered find terms again (they were cleared).

#include <string>
#include <vector>

namespace qv::app {

class IFindHistory {
 public:
  virtual ~IFindHistory() = default;
  // An existing bar offers these terms; a bar made later reads them from the settings.
  virtual void setHistory(const std::vector<std::u16string>& history) = 0;
};

}  // namespace qv::app
