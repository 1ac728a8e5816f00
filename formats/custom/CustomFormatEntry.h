#pragma once
// One profile file of the custom formats folder as the last load read it.

#include <memory>
#include <string>

#include "formats/profile/CompiledFormat.h"
#include "formats/profile/FormatDefinition.h"
#include "formats/profile/FormatDiagnostic.h"

namespace qv {

struct CustomFormatEntry {
  std::u16string path;
  std::u16string id;
  std::u16string name;  // the profile's name, or its id when the name is empty
  bool enabled = false;
  bool duplicate = false;  // an earlier entry has the same id; this one is ignored
  bool notRead = false;    // left out because the folder holds more files than a load reads
  std::shared_ptr<const CompiledFormat> compiled;      // null when the file is no profile at all
  std::shared_ptr<const FormatDefinition> definition;  // the compiled format's definition, or null
  FormatDiagnostics diagnostics;

  // Has a definition without errors and is not a duplicate.
  bool isUsable() const;
  // Usable and enabled: only such a profile is in force, so only such a profile can be chosen.
  bool isChoosable() const { return isUsable() && enabled; }
  // "ready", "disabled", "1 error", "{} errors", "duplicate id (ignored)", "not a format definition".
  std::u16string stateText() const;
};

}  // namespace qv
