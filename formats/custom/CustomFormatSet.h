#pragma once
// The usable, enabled and unique custom formats of one load of the store, highest priority first.
// Filled once by the load, then only read: sessions and the workspace keep it as long as they need it.

#include <memory>
#include <vector>

#include "formats/profile/CompiledFormat.h"

namespace qv {

struct CustomFormatSet {
  std::vector<std::shared_ptr<const CompiledFormat>> formats;
  // Usable but disabled: read no file of their own accord, yet View As may still choose them.
  std::vector<std::shared_ptr<const CompiledFormat>> disabled;
};

std::shared_ptr<CustomFormatSet> makeSharedCustomFormatSet();

}  // namespace qv
