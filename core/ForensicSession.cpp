/*
 * Holds the process's one session object, built on first use, and names the persistence modes,
 * with "normal" for a value outside the enum.
 */
#include "core/ForensicSession.h"

namespace qv {

ForensicSession& forensicSession() {
  static ForensicSession session;
  return session;
}

std::u16string_view persistenceModeName(PersistenceMode mode) {
  switch (mode) {
    case PersistenceMode::Normal:
      return u"normal";
    case PersistenceMode::MemoryOnly:
      return u"memoryOnly";
    case PersistenceMode::RestrictedOutput:
      return u"restrictedOutput";
  }
  return u"normal";
}

}  // namespace qv
