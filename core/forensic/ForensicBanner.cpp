#include "core/forensic/ForensicBanner.h"

#include "core/base/Format.h"

namespace qv {

std::u16string forensicBanner(const ForensicSession& session) {
  if (!session.active) return {};
  if (session.mode == PersistenceMode::RestrictedOutput)
    return u"FORENSIC MODE (RESTRICTED OUTPUT) \u2014 OUTPUT RESTRICTED TO " + session.outputRoot;
  return u"FORENSIC MODE (MEMORY ONLY) \u2014 NO LOCAL VARNEK PERSISTENCE";
}

std::u16string forensicIndicatorTip(const ForensicSession& session, const ForensicWriteLog& writes) {
  std::u16string tip;
  if (session.mode == PersistenceMode::RestrictedOutput) {
    tip =
        u"Forensic Mode - Restricted Output\nVarnek persistent output is restricted to:\n" +
        session.outputRoot +
        u"\nEvidence, reports and exports are written only below it; everything else Varnek keeps in memory "
        u"for this session.";
  } else {
    tip =
        u"Forensic Mode - Memory Only\nVarnek does not intentionally persist application state - what you "
        u"change lasts for this session only.\nReports and Evidence need an approved output location: start "
        u"Varnek with --output-root <folder>.";
  }
  tip += format(
      u"\nThis session: {} write{} kept in memory, {} refused.\nClick: Forensic Session Report. Right-click: "
      u"the "
      u"output root, the launch command, Forensic Mode Help.",
      writes.keptInMemory, writes.keptInMemory == 1 ? u"" : u"s", writes.refused);
  return tip;
}

}  // namespace qv
