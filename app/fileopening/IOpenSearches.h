#pragma once
// The find bar as an open request's search text is found once its view is placed. The find bar
// implements it; it lives here because the find bar stands above the file opening.

#include <cstdint>

namespace qv {
struct IpcCommand;
}  // namespace qv

namespace qv::app {

class IOpenSearches {
 public:
  virtual ~IOpenSearches() = default;

  // Without a position (`positioned` false) the search starts from the top.
  virtual void applyOpenSearch(std::uint32_t viewId, const IpcCommand& command, bool positioned) = 0;
};

}  // namespace qv::app
