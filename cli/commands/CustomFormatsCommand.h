#pragma once
// The "formats custom" commands: list, validate, import, export, export-all and remove the user's
// custom format profiles, through the one custom formats store.

#include <string>
#include <string_view>
#include <vector>

#include "cli/output/CliOutput.h"
#include "cli/run/CommandEnvironment.h"
#include "formats/profile/DefinitionFields.h"
#include "formats/profile/FormatDefinition.h"
#include "formats/profile/FormatDiagnostic.h"

namespace qv {

int runFormatsCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                      CliOutput& out);

// "error", "warning", "info".
std::u16string_view findingSeverityName(DiagnosticSeverity severity);
// "location: message", with " (position n)" (1-based) unless the message already names a position.
std::u16string definitionFindingText(const FormatDiagnostic& finding);
// One record per finding: severity, location, position (1-based, absent without one), message.
std::vector<CliRecord> definitionFindingRecords(const FormatDiagnostics& findings);

}  // namespace qv
