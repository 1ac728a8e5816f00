/*
 * Copies through the implicit copy constructor, so added fields are included.
 */
#include "core/settings/Settings.h"

namespace qv {

Settings copySettings(const Settings& source) {
  return source;
}

}  // namespace qv
