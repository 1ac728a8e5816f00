#pragma once
// One terminal tab: its shell session, where it started, its names and its scroll position.

#include <cstdint>
#include <memory>
#include <string>

#include "terminal/query/TerminalFrame.h"
#include "terminal/session/TerminalSession.h"

namespace qv::app {

struct TerminalEntry {
  std::int32_t id = 0;
  std::unique_ptr<TerminalSession> session;  // its destruction ends the shell and what it started
  std::u16string startFolder;
  std::u16string profileName;
  std::u16string destination;
  std::u16string customTitle;
  std::u16string title;
  std::int64_t scrollOffset = 0;  // lines scrolled back from the bottom; 0 follows the output
  std::int64_t seenScrolledOff = 0;
  TerminalSelection selection;
};

}  // namespace qv::app
