#pragma once
// The live-trace events of the painted views, and their performance scopes: a scope's category is the
// event's kind and its step the event's value, so that the trace file lists each step under one kind.
// The views record into one buffer, the process's unless a test has put its own in its place.

#include <cstdint>

#include "core/diagnostics/LiveTrace.h"

namespace qv::app {

// Event kinds; each names what its two values hold.
enum ViewTraceKind : std::uint8_t {
  kTraceInvalidate = 6,    // view id
  kTracePaintStart = 7,    // view id, data end
  kTracePaintEnd = 8,      // view id, microseconds of the paint
  kTraceRowsBuilt = 9,     // view id, microseconds (a scope)
  kTraceOtherPaint = 15,   // step (ViewPaintStep), microseconds (a scope)
  kTracePresent = 16,      // view id, microseconds of ending the painter (a scope)
  kTraceFrameDrawn = 17,   // view id, microseconds of the paint so far
  kTraceRecordPane = 20,   // step (RecordPaneStep), microseconds (a scope)
  kTraceResize = 21,       // view id, packed sizes
  kTracePresentSizes = 22  // view id, packed sizes of the painted device
};

enum class RecordPaneStep : std::uint8_t {
  ReadLine = 1,
  TakeRecord = 2,
  RebuildContent = 3,
  HeaderTexts = 4,
  SourceSurface = 5,
  Summary = 6,
};

enum class ViewPaintStep : std::uint8_t {
  Surface = 4,
  PaneHeader = 5,
};

LiveTraceBuffer& viewTraceBuffer();
void viewTrace(ViewTraceKind kind, std::uint64_t value, std::uint64_t second);
PerfScope viewScope(ViewTraceKind kind, std::uint64_t value);
PerfScope viewStepScope(RecordPaneStep step);
PerfScope viewStepScope(ViewPaintStep step);
// Width in the high half, height in the low half; negative sizes count as 0.
std::uint64_t packedSizes(int width, int height);

// While one lives, the views record into `buffer` (tests read what a view recorded).
class ViewTraceRedirect {
 public:
  explicit ViewTraceRedirect(LiveTraceBuffer& buffer);
  ~ViewTraceRedirect();
  ViewTraceRedirect(const ViewTraceRedirect&) = delete;
  ViewTraceRedirect& operator=(const ViewTraceRedirect&) = delete;

 private:
  LiveTraceBuffer* previous_;
};

}  // namespace qv::app
