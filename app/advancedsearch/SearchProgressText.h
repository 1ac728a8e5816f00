#pragma once
// The Advanced Search view's line about the search it started: its progress while it runs, then its
// outcome. Failed and incomplete searches are told in the error colour.

#include <string>

#include "search/service/SessionSummary.h"

namespace qv::app {

struct ProgressLine {
  std::u16string text;
  bool error = false;
};

ProgressLine progressLineOf(const SessionSummary& session);

// "searching", "completed" ... as the progress line and the status texts write a state.
std::u16string_view stateWord(SessionState state);

}  // namespace qv::app
