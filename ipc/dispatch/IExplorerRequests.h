#pragma once
// The Explorer as a change of the favourite folders or the recent lists reaches it: from another
// process, or from this window's recent lists.

namespace qv {

class IExplorerRequests {
 public:
  virtual ~IExplorerRequests() = default;
  // The Explorer's groups are filled again from the settings.
  virtual void refillExplorerGroups() = 0;
};

}  // namespace qv
