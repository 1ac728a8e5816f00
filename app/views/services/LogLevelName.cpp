#include "app/views/services/LogLevelName.h"

namespace qv {

std::u16string_view logLevelName(std::uint8_t level) {
  switch (level) {
    case 0:
      return u"Trace";
    case 1:
      return u"Debug";
    case 3:
      return u"Warning";
    case 4:
      return u"Error";
    default:
      // Levels from a newer or damaged file read as the ordinary level.
      return u"Info";
  }
}

}  // namespace qv
