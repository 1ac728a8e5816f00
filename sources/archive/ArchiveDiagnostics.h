#pragma once
// Where the archive readers write what people never see: the library's own error texts with the
// archive's path, and the refusals of the decoder-memory guard. They go to the diagnostics file when
// it is open and to the application log at debug level, unless a writer is installed in their place.

#include <functional>
#include <string_view>

namespace qv {

using ArchiveDiagnosticWriter = std::function<void(std::u16string_view line)>;

// None restores the diagnostics file and the application log.
void setArchiveDiagnosticWriter(ArchiveDiagnosticWriter writer);
void writeArchiveDiagnostic(std::u16string_view line);

}  // namespace qv
