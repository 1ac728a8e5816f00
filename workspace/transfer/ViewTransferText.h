#pragma once
// The texts windows of a group exchange when a tab moves: the transfer (the tab's description), the
// receiving window's reply, and the sender's question about a transfer whose answer it did not get.
// All are one JSON object without white space, in UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv {

inline constexpr std::size_t kMaxViewTransferBytes = 524'288;

struct ViewTransferReply {
  bool ok = false;
  std::u16string transferId;  // empty when unknown
  std::uint32_t view = 0;     // the view in the receiving window; 0 for none
  bool alreadyOpen = false;   // the source was open there already and is shown
  std::u16string reason;

  friend bool operator==(const ViewTransferReply&, const ViewTransferReply&) = default;
};

std::string writeViewTransfer(const ViewTransferDescriptor& transfer);
// The transfer, or the reason it cannot be read.
Checked<ViewTransferDescriptor> readViewTransfer(std::string_view bytes);

std::string writeViewTransferReply(const ViewTransferReply& reply);
// The reply, or the reason it cannot be read.
Checked<ViewTransferReply> readViewTransferReply(std::string_view bytes);

std::string writeTransferStatusQuestion(std::u16string_view transferId);
// The transfer id asked about; nothing for any fault.
std::optional<std::u16string> readTransferStatusQuestion(std::string_view bytes);

}  // namespace qv
