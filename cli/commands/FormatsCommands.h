#pragma once
// The format commands: "formats list" and "formats detect".

#include <string>

#include "cli/output/CliOutput.h"
#include "cli/run/CommandEnvironment.h"
#include "formats/detection/ContentDetection.h"

namespace qv {

int runDetectFormatCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                           CliOutput& out);

// One line per candidate: its key, " rejected" or the score, then its reasons.
std::u16string detectionCandidatesText(const ContentDetection& detection);

}  // namespace qv
