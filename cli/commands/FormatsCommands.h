#pragma once
// The format and folder-configuration commands: "formats list", "formats detect", "formats resolve"
// and "config validate"; the custom-format rows go on to runFormatsCommand.

#include <string>
#include <string_view>
#include <vector>

#include "cli/output/CliOutput.h"
#include "cli/run/CommandEnvironment.h"
#include "formats/detection/ContentDetection.h"
#include "formats/folderconfig/LocalConfig.h"

namespace qv {

class ICustomProfiles;

int runDetectFormatCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                           CliOutput& out);
int runResolveFormatCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                            CliOutput& out);
int runFolderConfigCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                           CliOutput& out);

// One line per candidate: its key, " rejected" or the score, then its reasons.
std::u16string detectionCandidatesText(const ContentDetection& detection);

// A "custom:<id>" reference that no usable, enabled profile answers adds a warning at `location`;
// built-in references add nothing. Without custom formats (safe mode) every custom reference warns.
void checkConfigFormatReference(const ICustomProfiles* customFormats,
                                std::vector<LocalConfigProblem>& findings, std::u16string_view reference,
                                std::u16string_view location);
// "reference (format name)" for a reference that parses, else the reference unchanged.
std::u16string configFormatReferenceText(std::u16string_view reference, const ICustomProfiles* customFormats);

}  // namespace qv
