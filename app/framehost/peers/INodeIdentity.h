#pragma once
// This Varnek node as the window's parts name it: the id every AI answer names as its source, which
// the settings window shows and a linked window's job list is kept under. The MCP calls implement it.

#include <string>

namespace qv::app {

class INodeIdentity {
 public:
  virtual ~INodeIdentity() = default;
  // Read or made on first use; kept for this run only when the data folder cannot hold it.
  virtual const std::u16string& nodeId() = 0;
};

}  // namespace qv::app
