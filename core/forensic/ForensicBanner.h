#pragma once
// What the window says of an active Forensic Mode session: the banner of the title and the status
// strip, and the indicator's tooltip.

#include <string>

#include "core/forensic/ForensicSession.h"

namespace qv {

// "FORENSIC MODE (RESTRICTED OUTPUT) — OUTPUT RESTRICTED TO " and the root, or the memory-only banner;
// empty while no session is active.
std::u16string forensicBanner(const ForensicSession& session);

// The mode paragraph, then this session's counts of writes kept in memory and refused.
std::u16string forensicIndicatorTip(const ForensicSession& session, const ForensicWriteLog& writes);

}  // namespace qv
