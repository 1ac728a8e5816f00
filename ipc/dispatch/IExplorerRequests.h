#pragma once
// The Explorer as another process's change of the favourite folders reaches it.

namespace qv {

class IExplorerRequests {
 public:
  virtual ~IExplorerRequests() = default;
  // The Explorer's groups are filled again from the settings.
  virtual void refillExplorerGroups() = 0;
};

}  // namespace qv
