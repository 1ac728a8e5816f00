/*
 * Builds frames in one buffer and checks the heads of those received. begin writes a length of
 * zero that end fills in once the payload is there, so each frame must be ended before the next
 * begins.
 */
#include "eventlog/evtx/EvtxReaderFrames.h"

namespace qv {

void EvtxFrameWriter::begin(EvtxFrame type) {
  frameStart_ = bytes_.size();
  put(static_cast<std::uint32_t>(type));
  put(std::uint32_t{0});
}

void EvtxFrameWriter::putBytes(const void* data, std::size_t size) {
  bytes_.append(static_cast<const char*>(data), size);
}

void EvtxFrameWriter::end() {
  // The header is not counted: 21 bytes since frameStart_ give a length of 13.
  const auto length = static_cast<std::uint32_t>(bytes_.size() - frameStart_ - kEvtxFrameHeaderBytes);
  std::memcpy(bytes_.data() + frameStart_ + sizeof(std::uint32_t), &length, sizeof(length));
}

std::optional<EvtxFrameHead> readEvtxFrameHead(std::string_view bytes, std::uint32_t maxLength) {
  EvtxPayloadReader reader(bytes.substr(0, kEvtxFrameHeaderBytes));
  const auto type = reader.get<std::uint32_t>();
  const auto length = reader.get<std::uint32_t>();
  if (!type || !length || *length > maxLength) return std::nullopt;
  // Relies on the frame types running from Open to Record without a gap.
  if (*type < static_cast<std::uint32_t>(EvtxFrame::Open) ||
      *type > static_cast<std::uint32_t>(EvtxFrame::Record))
    return std::nullopt;
  return EvtxFrameHead{static_cast<EvtxFrame>(*type), *length};
}

}  // namespace qv
