#pragma once
// A plain rename through the Forensic Mode gate, replacing an existing target.

#include <string_view>

#include "core/base/Result.h"

namespace qv {

// A target inside the data folder of a forensic session counts as moved without any change; a refused
// target fails with AccessDenied (EACCES).
Status moveFileChecked(std::u16string_view source, std::u16string_view target);

}  // namespace qv
