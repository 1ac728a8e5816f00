#include "workspace/open/OpenOptions.h"

namespace qv {

std::u16string_view documentKindName(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::EventLog:
      return u"Windows Event Log";
    case DocumentKind::Metrics:
      return u"Performance Counters";
    default:
      return u"File";
  }
}

}  // namespace qv
