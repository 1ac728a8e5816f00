/*
 * Carries out the custom format commands on one CustomFormatStore, which runFormatsCommand loads
 * and hands to the function for the requested mode. Validate and import read a definition file
 * through the same two helpers, so they agree on which files are usable; export and remove start
 * from an id that the store must resolve. Each function prints its own result or error through
 * CliOutput and returns the exit code. Text output and structured output often take separate
 * paths, so a change to one usually has to be made in the other as well.
 */
#include "cli/commands/CustomFormatsCommand.h"

#include <algorithm>

#include "cli/commands/CustomFormatsFolder.h"
#include "cli/parse/CommandModes.h"
#include "cli/run/PathChecks.h"
#include "cli/table/CommandSpec.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/text/display/DisplayText.h"
#include "core/text/paths/PathText.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/custom/FormatDefinitionFile.h"
#include "formats/profile/ProfileKeys.h"

namespace qv {
namespace {

bool isText(const cli::ParsedCommandLine& parsed) {
  return parsed.global.output == cli::OutputFormat::Text;
}

// The cast is needed because count_if returns a signed count, while the records and the warning
// arithmetic in importDefinition use unsigned numbers.
std::uint64_t countFindings(const FormatDiagnostics& findings, DiagnosticSeverity severity) {
  return static_cast<std::uint64_t>(
      std::count_if(findings.begin(), findings.end(), [&](const auto& f) { return f.severity == severity; }));
}

// Both conditions are needed: compiled may be null, and a compiled definition may still carry
// errors. Callers dereference compiled only after this has returned true.
bool isUsable(const ParsedFormatText& parsedText) {
  return parsedText.compiled != nullptr && !hasErrorDiagnostic(parsedText.diagnostics);
}

int noSuchFormat(const cli::ParsedCommandLine& parsed, std::u16string_view id, CliOutput& out) {
  return out.error(parsed, cli::OperationFailed, format(u"no custom format with the id '{}'", id), {}, 0);
}

// The definition file of validate and import; the exit code when it cannot be read.
std::optional<int> readDefinition(const cli::ParsedCommandLine& parsed, std::u16string_view file,
                                  ParsedFormatText& result, CliOutput& out) {
  result = readFormatDefinitionFile(file);
  // Empty means go on. Only a failure to read the file ends here; a file that was read but has
  // faulty content passes, with its findings in result.diagnostics for the caller to judge.
  if (!result.readError) return std::nullopt;
  return out.operationError(parsed, *result.readError, format(u"cannot read '{}'", file),
                            cli::statusForErrorKind(result.readError->kind));
}

int listCustomFormats(const cli::ParsedCommandLine& parsed, const CustomFormatStore& store, CliOutput& out) {
  std::vector<CliRecord> records;
  for (const CustomFormatEntry& entry : store.entries()) {
    // Stays null for an unusable entry. That entry is still listed with its state and finding
    // counts, but the columns taken from the definition get empty values, so they cannot be
    // mistaken for a count of 0.
    const FormatDefinition* definition = entry.isUsable() ? entry.definition.get() : nullptr;
    records.push_back({
        {"id", entry.id.empty() ? std::u16string(u"-") : entry.id},
        {"name", entry.name},
        {"status", entry.stateText()},
        {"enabled", entry.enabled},
        {"recordTypes", definition ? CliValue(std::uint64_t{definition->recordTypes.size()}) : CliValue()},
        {"profileVersion", definition ? CliValue(std::uint64_t{definition->profileVersion}) : CliValue()},
        {"fieldSchema", definition ? CliValue(describeDefinitionFields(*definition)) : CliValue()},
        {"errors", countFindings(entry.diagnostics, DiagnosticSeverity::Error)},
        {"warnings", countFindings(entry.diagnostics, DiagnosticSeverity::Warning)},
        {"file", entry.path},
    });
  }
  // The sentence is for text output only; the call below is made for an empty list too, so
  // structured output still receives its array.
  if (records.empty() && isText(parsed))
    out.writeLine(parsed, format(u"No custom formats in {}", store.folder()));
  out.jsonArray(parsed, "customFormats", records, {"id", "status", "name"});
  return cli::Success;
}

// Works on the file alone and never consults the store, so a file can pass here and still be
// refused by import because its id is already installed.
int validateDefinition(const cli::ParsedCommandLine& parsed, std::u16string_view file, CliOutput& out) {
  ParsedFormatText definition;
  if (auto failed = readDefinition(parsed, file, definition, out)) return *failed;
  const bool usable = isUsable(definition);
  // Structured output gets the findings of every severity and no OK line; the exit code alone
  // tells whether the definition is usable.
  if (!isText(parsed)) {
    out.jsonArray(parsed, "diagnostics", definitionFindingRecords(definition.diagnostics), {});
    return usable ? cli::Success : cli::OperationFailed;
  }
  // Findings are gathered first and written once at the end, because whether they go to standard
  // error or standard output depends on the verdict.
  std::u16string text;
  for (const FormatDiagnostic& finding : definition.diagnostics)
    text += format(u"{}: {}\n", findingSeverityName(finding.severity), definitionFindingText(finding));
  if (!usable) {
    out.writeErr(consoleText(text, true));  // the reason for the failure is printed even under --quiet
    return cli::OperationFailed;
  }
  // Valid only below the check above, since an unusable definition may have no compiled form.
  const FormatDefinition& read = definition.compiled->definition;
  text += format(u"OK: \"{}\" ({}) - {} common fields, {} record types\n", read.name, read.id,
                 read.fields.size(), read.recordTypes.size());
  // On success --quiet drops the whole text, warnings included.
  if (!parsed.global.quiet) out.writeOut(consoleText(text, true));
  return cli::Success;
}

// Everything that can refuse the import runs before copyFormat, the one call that changes the
// store, so a refused file leaves the installed formats as they were. Warnings are printed only
// once the copy has succeeded.
int importDefinition(const cli::ParsedCommandLine& parsed, const cli::FormatsRequest& request,
                     CustomFormatStore& store, CliOutput& out) {
  ParsedFormatText definition;
  if (auto failed = readDefinition(parsed, request.file, definition, out)) return *failed;
  if (!isUsable(definition)) {
    std::u16string text;
    for (const FormatDiagnostic& finding : definition.diagnostics) {
      // Only the errors that block the installation are shown; warnings are left to the validate
      // command named in the message below.
      if (finding.severity == DiagnosticSeverity::Error)
        text += u"  " + definitionFindingText(finding) + u"\n";
    }
    out.writeErr(text);
    return out.error(
        parsed, cli::OperationFailed,
        format(u"'{}' has errors and was not installed (\"varnek formats custom validate\" lists "
               u"them)",
               request.file),
        {}, 0);
  }
  const FormatDefinition& read = definition.compiled->definition;
  // Conflict mode 0 means neither --replace nor --copy was given, and an id already in use is then
  // refused here. With another mode the store resolves the clash.
  if (store.entryById(read.id) != nullptr && request.onConflict == 0) {
    return out.error(
        parsed, cli::OperationFailed,
        format(u"a custom format with the id '{}' is installed; add --replace or --copy", read.id), {}, 0);
  }
  // The number is cast unchanged, so the values the parser puts in onConflict must stay equal to
  // those of CopyMode.
  auto installed = store.copyFormat(read, static_cast<CopyMode>(request.onConflict));
  if (!installed) {
    return out.operationError(parsed, installed.error(), u"cannot install the custom format",
                              cli::statusForErrorKind(installed.error().kind));
  }
  for (const FormatDiagnostic& finding : definition.diagnostics) {
    if (finding.severity == DiagnosticSeverity::Warning) out.warning(parsed, definitionFindingText(finding));
  }
  // The store writes the profile as Varnek reads it: a setting it ignores is not in the installed copy, and
  // neither is the warning about it, which the listing of that copy would not count.
  const std::uint64_t given = countFindings(definition.diagnostics, DiagnosticSeverity::Warning);
  // Looked up by the id the store reports, not by read.id, so that the findings counted are those
  // of the entry just installed.
  const CustomFormatEntry* entry = store.entryById(installed->id);
  // If the entry is not found, kept equals given and no difference is reported.
  const std::uint64_t kept = entry ? countFindings(entry->diagnostics, DiagnosticSeverity::Warning) : given;
  // The test also keeps the unsigned subtraction from wrapping. With given 3 and kept 1, the
  // message says that 2 of these 3 warnings concern settings left out and that the listing counts
  // the 1 that applies.
  if (kept < given) {
    out.warning(parsed, format(u"{} of these {} warnings concern settings the installed copy leaves out; "
                               u"\"varnek formats custom list\" counts the {} that apply to it",
                               given - kept, given, kept));
  }
  if (isText(parsed)) {
    out.writeLine(parsed,
                  format(u"{} custom format '{}' ({})", installed->replaced ? u"Replaced" : u"Installed",
                         installed->id, installed->path));
  } else {
    // Both counts are given, so a script can see the difference that text output explains in a
    // sentence.
    out.printObject(parsed.global.output, {{"id", installed->id},
                                           {"file", installed->path},
                                           {"replaced", installed->replaced},
                                           {"copied", installed->copied},
                                           {"warnings", given},
                                           {"installedWarnings", kept}});
  }
  return cli::Success;
}

int exportDefinition(const cli::ParsedCommandLine& parsed, const cli::FormatsRequest& request,
                     const CustomFormatStore& store, CliOutput& out) {
  // The id is checked before the destination, so an unknown id is reported as such even when the
  // file exists.
  if (store.entryById(request.id) == nullptr) return noSuchFormat(parsed, request.id, out);
  // An existing destination is replaced only with --force; this test has to come before
  // exportFormat, which is not told about the flag.
  if (pathExists(request.file) && !request.force) {
    return out.error(parsed, cli::OperationFailed,
                     format(u"'{}' exists; add --force to overwrite it", request.file), {}, 0);
  }
  if (Status written = store.exportFormat(request.id, request.file); !written) {
    return out.operationError(parsed, written.error(), format(u"cannot write '{}'", request.file),
                              cli::statusForErrorKind(written.error().kind));
  }
  out.writeLine(parsed, format(u"Exported '{}' to {} (definition only)", request.id, request.file));
  return cli::Success;
}

// One failed format does not stop the rest: each gets its own record, and the exit code reports a
// failure at the end if there was one. A file skipped because it exists is not a failure.
int exportAllDefinitions(const cli::ParsedCommandLine& parsed, const cli::FormatsRequest& request,
                         const CustomFormatStore& store, CliOutput& out) {
  // Made absolute first, so that the error message and the file column show full paths even for a
  // relative folder argument.
  const std::u16string folder = absolutePath(request.folder);
  (void)ensureDirectory(folder);  // a failure shows in the check that follows
  if (!isExistingFolder(folder))
    return out.error(parsed, cli::OperationFailed, format(u"'{}' is not a folder", folder), {}, 0);
  std::vector<CliRecord> records;
  bool failed = false;
  for (const CustomFormatEntry& entry : store.entries()) {
    // Only the entry an id resolves to: duplicates, non-profiles and files left unread are skipped.
    if (entry.notRead || store.entryById(entry.id) != &entry) continue;
    // The copy keeps the file name it has in the store and is not named after the id.
    const std::u16string destination = joinPath(folder, fileNameOfPath(entry.path));
    std::u16string result;
    if (pathExists(destination) && !request.force) {
      result = u"skipped (exists; --force overwrites)";
    } else if (Status written = store.exportFormat(entry.id, destination); written) {
      result = u"exported";
    } else {
      // The status declared in the condition above is still in scope in this branch and holds the
      // error of the failed export.
      result = u"failed: " + errorText(written.error());
      failed = true;
    }
    records.push_back({{"id", entry.id}, {"result", result}, {"file", destination}});
  }
  if (records.empty() && isText(parsed)) out.writeLine(parsed, u"No custom formats to export");
  out.jsonArray(parsed, "exported", records, {});
  return failed ? cli::OperationFailed : cli::Success;
}

int removeDefinition(const cli::ParsedCommandLine& parsed, const cli::FormatsRequest& request,
                     CustomFormatStore& store, CliOutput& out) {
  const CustomFormatEntry* entry = store.entryById(request.id);
  if (entry == nullptr) return noSuchFormat(parsed, request.id, out);
  // Copied before the removal, because entry points to data owned by the store and may no longer
  // be valid after store.remove, while the error message still needs the path.
  const std::u16string file = entry->path;
  // Asked only after the id has been resolved, so the refusal can name the file that would be
  // deleted. Nothing is deleted without --yes.
  if (!parsed.global.yes) {
    return out.error(parsed, cli::ConfirmationRequired,
                     format(u"this deletes {}; add --yes to confirm", file), {}, 0);
  }
  if (Status removed = store.remove(request.id); !removed) {
    return out.operationError(parsed, removed.error(), format(u"cannot delete '{}'", file),
                              cli::statusForErrorKind(removed.error().kind));
  }
  out.writeLine(parsed, format(u"Removed custom format '{}'", request.id));
  return cli::Success;
}

}  // namespace

// The names appear in validate's text and in the severity field of the records, so scripts may
// depend on them. A value outside the enumeration is named "info" as well.
std::u16string_view findingSeverityName(DiagnosticSeverity severity) {
  switch (severity) {
    case DiagnosticSeverity::Error:
      return u"error";
    case DiagnosticSeverity::Warning:
      return u"warning";
    case DiagnosticSeverity::Info:
      break;
  }
  return u"info";
}

std::u16string definitionFindingText(const FormatDiagnostic& finding) {
  std::u16string text = finding.path.empty() ? finding.message : finding.path + u": " + finding.message;
  // Positions are stored from 0 and shown from 1: path "fields[2]", message "unknown key" and
  // position 14 give "fields[2]: unknown key (position 15)". The search for the word keeps a
  // message that already states its position from naming it twice.
  if (finding.position && finding.message.find(u"position") == std::u16string::npos)
    text += format(u" (position {})", *finding.position + 1);
  return text;
}

// Keeps the order of the findings. Unlike the text form, the position is filled in whenever there
// is one, even if the message mentions it. A finding without a position gets an empty value, not
// 0, which would look like a number.
std::vector<CliRecord> definitionFindingRecords(const FormatDiagnostics& findings) {
  std::vector<CliRecord> records;
  for (const FormatDiagnostic& finding : findings) {
    records.push_back({{"severity", std::u16string(findingSeverityName(finding.severity))},
                       {"location", finding.path},
                       {"position", finding.position ? CliValue(*finding.position + 1) : CliValue()},
                       {"message", finding.message}});
  }
  return records;
}

int runFormatsCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                      CliOutput& out) {
  // Throws std::bad_variant_access if the line holds another kind of request, so only the custom
  // format commands may be sent here.
  const auto& request = std::get<cli::FormatsRequest>(parsed.request);
  // Custom formats are managed even in safe mode: only their use for reading files is switched off.
  const auto store = loadCustomFormatsForCommand(parsed, environment, true);
  // The loader returns null only when its last argument is false, so the cases below may
  // dereference store. A folder that could not be listed shows up as a store without formats.
  switch (request.mode) {
    case cli::modes::kCustomList:
      return listCustomFormats(parsed, *store, out);
    case cli::modes::kCustomValidate:
      return validateDefinition(parsed, request.file, out);
    case cli::modes::kCustomImport:
      return importDefinition(parsed, request, *store, out);
    case cli::modes::kCustomExport:
      return exportDefinition(parsed, request, *store, out);
    case cli::modes::kCustomExportAll:
      return exportAllDefinitions(parsed, request, *store, out);
    case cli::modes::kCustomRemove:
      return removeDefinition(parsed, request, *store, out);
    default:
      break;
  }
  // Reached for a mode without a case above. The command pointer can be null, hence the fixed name
  // as a fallback.
  return out.notImplemented(parsed, parsed.command ? parsed.command->name : u"formats custom", false);
}

}  // namespace qv
