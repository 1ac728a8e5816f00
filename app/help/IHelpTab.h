#pragma once
// A kind of tab as Help sees it: F1 while the active tab is one of the kind opens the kind's page. The
// components of those tabs implement it and offer it to Help; it is here, not in their folders, because
// their folders open Help's pages.

#include <string_view>

namespace qv::app {

class IHelpTab {
 public:
  virtual ~IHelpTab() = default;

  virtual bool showsActiveTab() const = 0;
  // The page F1 opens while the active tab is one of the kind.
  virtual std::u16string_view helpTabTopic() const = 0;
};

}  // namespace qv::app
