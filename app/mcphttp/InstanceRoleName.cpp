/*
 * Maps a window role to its fixed name, with "standalone" for any value not matched.
 */
#include "app/mcphttp/InstanceRoleName.h"

namespace qv::app {

std::u16string instanceRoleName(WindowRole role) {
  switch (role) {
    case WindowRole::Main:
      return u"primary";
    case WindowRole::Linked:
      return u"linked";
    case WindowRole::Standalone:
      break;
  }
  return u"standalone";
}

}  // namespace qv::app
