#pragma once
// The tabs this window is sending to other windows: one transfer per tab at a time.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct PendingTransfer {
  std::u16string transferId;
  std::uint32_t view = 0;
  std::u16string caption;
  std::u16string target;  // the words for the target window
  std::chrono::steady_clock::time_point time;
};

class PendingTransferList {
 public:
  // False when the view has a transfer under way already.
  bool add(PendingTransfer entry);
  std::optional<PendingTransfer> take(std::u16string_view transferId);
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<PendingTransfer> entries_;
};

}  // namespace qv
