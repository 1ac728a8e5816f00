#pragma once
// The bytes a format command looks at, opened as the window opens them: a compressed log is read
// decompressed and "logs.zip::app.log" names an entry of the archive, not a file of that name.

#include <memory>
#include <string_view>

#include <string>

#include "cli/output/CliOutput.h"
#include "cli/output/CliValue.h"
#include "core/base/Checked.h"
#include "core/base/Result.h"
#include "sources/file/FileSource.h"

namespace qv {

// A plain file as it is; an archive entry or compressed log prepared and decoded as far as the
// window's first sample, so that its head and its size so far can be probed. Refused with the error
// whose kind sets the exit code, and the archive's own sentence when an archive cannot be read (else
// none).
Checked<std::unique_ptr<FileSource>> openDetectionSource(std::u16string_view path);

// A warning when the entry's decoding stopped for good before its end (damaged, or a safety limit):
// what the command says is of the bytes before the stop.
void warnIfReadStopped(const cli::ParsedCommandLine& parsed, CliOutput& out, std::u16string_view path,
                       FileSource& source);

// The size to print for the source: its whole size, or none (with a warning that says why) for an entry
// whose decoding stopped at the first sample, before its end was known.
CliValue detectedSizeValue(const cli::ParsedCommandLine& parsed, CliOutput& out, std::u16string_view path,
                           FileSource& source, std::uint64_t probedSize);

// "cannot open '{}': " and the reason, with the exit code of the error's kind.
int reportCannotOpen(const cli::ParsedCommandLine& parsed, CliOutput& out, std::u16string_view path,
                     const Error& error, std::u16string_view reason);

}  // namespace qv
