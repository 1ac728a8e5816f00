/*
 * Sends view events and scopes to the buffer current at the call: the redirected one if set, else
 * the process's own.
 */
#include "app/views/services/ViewTrace.h"

#include <algorithm>

namespace qv::app {
namespace {

LiveTraceBuffer* gViewTraceTarget = nullptr;

}  // namespace

LiveTraceBuffer& viewTraceBuffer() {
  return gViewTraceTarget != nullptr ? *gViewTraceTarget : liveTraceBuffer();
}

void viewTrace(ViewTraceKind kind, std::uint64_t value, std::uint64_t second) {
  viewTraceBuffer().record(kind, value, second);
}

PerfScope viewScope(ViewTraceKind kind, std::uint64_t value) {
  return PerfScope(kind, value, viewTraceBuffer());
}

PerfScope viewStepScope(RecordPaneStep step) {
  return viewScope(kTraceRecordPane, static_cast<std::uint64_t>(step));
}

PerfScope viewStepScope(ViewPaintStep step) {
  return viewScope(kTraceOtherPaint, static_cast<std::uint64_t>(step));
}

std::uint64_t packedSizes(int width, int height) {
  // Clamped before the cast, as a negative width would turn into a huge one; 800 by 600 gives 800
  // * 2^32 + 600.
  return (static_cast<std::uint64_t>(std::max(width, 0)) << 32) |
         static_cast<std::uint32_t>(std::max(height, 0));
}

// Redirects nest, so they must end in reverse order, and the buffer must outlive its redirect.
ViewTraceRedirect::ViewTraceRedirect(LiveTraceBuffer& buffer) : previous_(gViewTraceTarget) {
  gViewTraceTarget = &buffer;
}

ViewTraceRedirect::~ViewTraceRedirect() {
  gViewTraceTarget = previous_;
}

}  // namespace qv::app
