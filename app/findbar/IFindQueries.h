#pragma once
// The find bar as the window's other parts take a query from it: the active view's one-line selection,
// and the text typed in the bar while it is open.

#include <cstdint>
#include <optional>
#include <string>

#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv::app {

class IFindQueries {
 public:
  virtual ~IFindQueries() = default;

  // The view's selection as one line of text of at most `maxBytes`; empty for none, a longer one or one
  // that spans lines.
  virtual std::u16string selectionPrefill(std::uint32_t viewId, std::uint64_t maxBytes) = 0;
  // The query typed in the bar while it is open, whichever tab it shows; none while it is closed.
  virtual std::optional<FindSettings> openQuery() const = 0;
  // The query typed in the bar while it is open on that tab; none otherwise.
  virtual std::optional<FindSettings> openQueryOf(std::uint32_t viewId) const = 0;
};

}  // namespace qv::app
