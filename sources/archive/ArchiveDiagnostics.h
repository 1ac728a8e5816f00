#pragma once
// Where the archive readers write what people never see: the library's own error texts with the
// archive's path, and the refusals of the decoder-memory guard. The diagnostics file of the program
// installs its writer here; until then the lines go to the application log at debug level.

#include <functional>
#include <string_view>

namespace qv {

using ArchiveDiagnosticWriter = std::function<void(std::u16string_view line)>;

// None restores the application-log writer.
void setArchiveDiagnosticWriter(ArchiveDiagnosticWriter writer);
void writeArchiveDiagnostic(std::u16string_view line);

}  // namespace qv
