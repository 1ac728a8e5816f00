// "config validate": checks a folder configuration file (.varnek) the way the program reads it.

#include "cli/commands/CustomFormatsFolder.h"
#include "cli/commands/FormatsCommands.h"
#include "cli/run/PathChecks.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "formats/folderconfig/FolderConfigFile.h"
#include "formats/resolution/CustomProfiles.h"

namespace qv {
namespace {

constexpr std::u16string_view kCustomPrefix = u"custom:";

// What both output forms are made from. The two counts stay 0 until all findings are in
// `read.problems`.
struct ConfigReport {
  std::u16string file;
  LocalConfigReadResult read;
  std::uint64_t errors = 0;
  std::uint64_t warnings = 0;
};

// One line per finding: "error: text" in records, "Error: text" for people.
std::u16string findingsText(const std::vector<LocalConfigProblem>& findings, bool capitalised) {
  std::u16string text;
  for (const LocalConfigProblem& finding : findings) {
    const bool error = finding.severity == kLocalConfigError;
    const std::u16string_view name =
        capitalised ? (error ? u"Error" : u"Warning") : (error ? u"error" : u"warning");
    // For people each line ends with a line break; in a record the break only separates, so two
    // findings give "error: a", a break, then "warning: b" with nothing after it.
    if (capitalised) {
      text += format(u"{}: {}\n", name, finding.message);
    } else {
      text += format(u"{}{}: {}", text.empty() ? u"" : u"\n", name, finding.message);
    }
  }
  return text;
}

CliRecord reportRecord(const ConfigReport& report) {
  const auto& config = report.read.config;
  // The config is empty when the file cannot be used, so each read of it below is guarded by this
  // flag. The default format then stays an empty value, as it does when the file names none.
  const bool valid = config.has_value();
  CliValue defaultFormat;
  if (valid && !config->defaultFormat.empty()) defaultFormat = config->defaultFormat;
  return {{"file", report.file},
          {"valid", valid},
          {"root", valid && config->root},
          {"defaultFormat", defaultFormat},
          {"rules", std::uint64_t{valid ? config->rules.size() : 0}},
          {"errors", report.errors},
          {"warnings", report.warnings},
          {"findings", findingsText(report.read.problems, false)}};
}

// Needs a report whose config is present, as it is read without a test; runFolderConfigCommand
// returns before this call otherwise.
std::u16string reportText(const ConfigReport& report, const ICustomProfiles* customFormats) {
  const LocalConfig& config = *report.read.config;
  std::u16string text = format(u"OK: {}\n", report.file);
  text += format(u"  root:     {}\n", config.root ? u"yes (folders above are not consulted)" : u"no");
  text += u"  default:  " +
          (config.defaultFormat.empty() ? std::u16string(u"(none)")
                                        : configFormatReferenceText(config.defaultFormat, customFormats)) +
          u"\n";
  // Numbered from 1, as the "rule 1" in the findings is, so that both point at the same rule.
  for (std::size_t i = 0; i < config.rules.size(); ++i) {
    text += format(u"  rule {}:   {} -> {}\n", i + 1, config.rules[i].match,
                   configFormatReferenceText(config.rules[i].format, customFormats));
  }
  return text;
}

// The file a folder or file argument names; the exit code when there is none.
std::optional<int> configFileOf(const cli::ParsedCommandLine& parsed, std::u16string_view argument,
                                std::u16string& file, CliOutput& out) {
  // A folder stands for the configuration file inside it; any other argument is taken as the file
  // itself, whatever its name. No value returned means carry on with `file` set; a value is the
  // exit code of an error already reported.
  const bool folder = isExistingFolder(argument);
  file = folder ? folderConfigPath(argument) : std::u16string(argument);
  if (pathExists(file)) return std::nullopt;
  const std::u16string message =
      folder ? format(u"there is no .varnek in '{}'", argument) : format(u"'{}' does not exist", argument);
  return out.error(parsed, cli::FileNotFound, message, {}, 0);
}

}  // namespace

void checkConfigFormatReference(const ICustomProfiles* customFormats,
                                std::vector<LocalConfigProblem>& findings, std::u16string_view reference,
                                std::u16string_view location) {
  // Only references to custom formats are looked up: "custom:mylog" is searched for as "mylog",
  // and any other reference adds no finding here.
  if (!reference.starts_with(kCustomPrefix)) return;
  if (profileInForce(customFormats, reference.substr(kCustomPrefix.size())) != nullptr) return;
  // A warning and not an error, since the answer depends on what is installed on this computer;
  // the file itself stays valid.
  findings.push_back(
      {kLocalConfigWarning, format(u"{}: {} is not installed or not enabled here", location, reference)});
}

std::u16string configFormatReferenceText(std::u16string_view reference,
                                         const ICustomProfiles* customFormats) {
  // Configuration files name formats by id ("builtin:csv"); a bare key is taken as users type it.
  auto parsedReference = formatIdFromText(reference);
  if (!parsedReference) parsedReference = parseFormatReference(reference);
  if (!parsedReference) return std::u16string(reference);
  return format(u"{} ({})", reference, formatReferenceName(*parsedReference, customFormats));
}

int runFolderConfigCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                           CliOutput& out) {
  ConfigReport report;
  if (auto missing =
          configFileOf(parsed, std::get<cli::FormatsRequest>(parsed.request).file, report.file, out))
    return *missing;
  const auto bytes = readFileBytes(report.file, kMaxFolderConfigBytes);
  // Only a file over the size limit goes on from a failed read; every other read error ends the
  // command with the exit code of its kind.
  if (!bytes && !isReadTooLarge(bytes.error())) {
    return out.operationError(parsed, bytes.error(), format(u"cannot read '{}'", report.file),
                              cli::statusForErrorKind(bytes.error().kind));
  }
  // A file over the limit is a finding of the file, as the reader states it, not a failure to read.
  if (bytes)
    report.read = readFolderConfigFile(*bytes);
  else
    report.read.problems.push_back({kLocalConfigError, folderConfigTooLargeText()});
  // Held until the function returns, because the checks and the report text below use the bare
  // pointer from it.
  const auto customFormats = loadCustomFormatsForCommand(parsed, environment, false);
  // References can be checked only in a file that gave a config. The warnings join the reader's
  // own findings, after them.
  if (const auto& config = report.read.config) {
    if (!config->defaultFormat.empty())
      checkConfigFormatReference(customFormats.get(), report.read.problems, config->defaultFormat,
                                 u"defaults.format");
    for (std::size_t i = 0; i < config->rules.size(); ++i) {
      checkConfigFormatReference(customFormats.get(), report.read.problems, config->rules[i].format,
                                 format(u"rule {}", i + 1));
    }
  }
  // Counted only now, after the reference checks have added theirs. A usable file whose one rule
  // names a custom format that is not installed, with no other findings, gives 0 errors and 1
  // warning.
  for (const LocalConfigProblem& finding : report.read.problems)
    ++(finding.severity == kLocalConfigError ? report.errors : report.warnings);

  // Decided by whether there is a config, not by the error count. A file over the limit never gets
  // one, so it ends up invalid with 1 error.
  const bool valid = report.read.config.has_value();
  if (parsed.global.output != cli::OutputFormat::Text) {
    out.printObject(parsed.global.output, reportRecord(report));
    // The record already holds the findings, so nothing more is printed; the exit code still tells
    // a usable file from an unusable one.
    return valid ? cli::Success : cli::OperationFailed;
  }
  // Must come before the report text, which reads the config without a test.
  if (!valid) {
    out.writeErr(consoleText(findingsText(report.read.problems, true), true));  // why, even under --quiet
    return out.error(parsed, cli::OperationFailed,
                     format(u"'{}' cannot be used; Varnek ignores it", report.file), {}, 0);
  }
  // For a usable file quiet drops the report and its warnings alike, leaving the exit code as the
  // answer.
  if (!parsed.global.quiet) {
    out.writeOut(consoleText(reportText(report, customFormats.get()), true));
    if (!report.read.problems.empty())
      out.writeErr(consoleText(findingsText(report.read.problems, true), true));
  }
  return cli::Success;
}

}  // namespace qv
