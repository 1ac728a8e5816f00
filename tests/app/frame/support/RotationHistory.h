#pragma once
// The rotation history a window holds for a document, as the series component that reads it keeps it.

#include <cstdint>

#include "app/frame/CMainFrame.h"
#include "app/frame/support/FramePeers.h"
#include "app/series/IFollowedSeries.h"
#include "app/series/SeriesFrameState.h"

namespace qv::test {

// Null until the history of the document's series was read.
inline const app::RotationResult* rotationHistoryOf(const app::CMainFrame& frame, std::uint32_t documentId) {
  const app::SeriesFrameState* state = peerOf<app::IFollowedSeries>(frame).state();
  if (state == nullptr) return nullptr;
  const auto found = state->histories.find(documentId);
  return found == state->histories.end() ? nullptr : &found->second;
}

}  // namespace qv::test
