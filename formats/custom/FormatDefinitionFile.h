#pragma once
// A profile text or file read, compiled and checked in one step, with every message once.

#include <memory>
#include <optional>
#include <string_view>

#include "core/base/Error.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/profile/FormatDiagnostic.h"

namespace qv {

struct ParsedFormatText {
  std::shared_ptr<const CompiledFormat> compiled;  // null when no definition was read
  FormatDiagnostics diagnostics;
  std::optional<Error> readError;  // files only: the file could not be read
};

ParsedFormatText parseFormatDefinition(std::string_view utf8);

// Reads at most 1 MiB after a byte order mark; a larger file gives the reader's "larger than 1 MB"
// and nothing else, an unreadable one its read error.
ParsedFormatText readFormatDefinitionFile(std::u16string_view path);

}  // namespace qv
