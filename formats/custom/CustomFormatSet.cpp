/*
 * Makes the empty set that a load then fills.
 */
#include "formats/custom/CustomFormatSet.h"

namespace qv {

std::shared_ptr<CustomFormatSet> makeSharedCustomFormatSet() {
  return std::make_shared<CustomFormatSet>();
}

}  // namespace qv
