// "formats resolve": the format the program would use for a file, and why.

#include "cli/commands/CustomFormatsFolder.h"
#include "cli/commands/DetectionSource.h"
#include "cli/commands/FormatsCommands.h"
#include "core/base/Format.h"
#include "formats/folderconfig/LocalConfigStore.h"
#include "formats/probe/SourceProbe.h"
#include "formats/resolution/ChooseFormat.h"
#include "formats/resolution/FormatChoice.h"
#include "formats/resolution/FormatResolutionText.h"

namespace qv {
namespace {

// True when a folder configuration file made the choice, by a rule, a default or inheritance. Only
// then does the record carry a rule.
bool decidedByConfiguration(FormatSource source) {
  return source == FormatSource::FileRule || source == FormatSource::FolderRule ||
         source == FormatSource::FolderDefault || source == FormatSource::Inherited;
}

// Each step becomes "name: detail [state]" on a line of its own, with the newline placed between
// steps so that none trails. Steps that are mere information get no bracket.
std::u16string chainText(const std::vector<ResolutionStep>& steps) {
  std::u16string text;
  for (const ResolutionStep& step : steps) {
    const std::u16string state = step.state == CandidateState::Information
                                     ? std::u16string()
                                     : format(u" [{}]", formatCandidateStateText(step.state));
    text += format(u"{}{}: {}{}", text.empty() ? u"" : u"\n", step.name, step.detail, state);
  }
  return text;
}

CliRecord resolutionRecord(const DetectedFormat& resolved, std::u16string_view path,
                           const ICustomProfiles* customFormats) {
  // Stays an empty value unless configuration decided. If it did but no pattern was involved, as
  // with a folder's default, the rule reads "default".
  CliValue rule;
  if (decidedByConfiguration(resolved.source))
    rule = resolved.rulePattern.empty() ? std::u16string(u"default") : resolved.rulePattern;
  // "format" is the final choice and "automatic" the one made from content, so the two differ when
  // something else, such as a folder rule, decided.
  return {
      {"file", std::u16string(path)},
      {"format", formatIdText(resolved.format)},
      {"formatName", formatReferenceName(resolved.format, customFormats)},
      {"source", std::u16string(formatSourceKey(resolved.source))},
      {"sourceName", std::u16string(formatSourceCaption(resolved.source))},
      {"config", resolved.configPath.empty() ? CliValue() : CliValue(resolved.configPath)},
      {"rule", rule},
      {"automatic", formatIdText(resolved.contentFormat)},
      {"automaticSource", std::u16string(formatSourceKey(resolved.contentSource))},
      {"detector", describeDetection(resolved.detection)},
      {"conflict", resolved.suggestsChange()},
      {"detectorDisagrees", resolved.isHighConfidence()},
      {"chain", chainText(resolved.steps)},
      {"warnings", std::uint64_t{resolved.problems.size()}},
  };
}

}  // namespace

// Opens and probes the file as "formats detect" does, but also passes a store of folder
// configuration files, so folder rules can decide the format here.
int runResolveFormatCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                            CliOutput& out) {
  const std::u16string& path = std::get<cli::FormatsRequest>(parsed.request).file;
  const auto configStore = makeLocalConfigStore();
  const auto customFormats = loadCustomFormatsForCommand(parsed, environment, false);
  auto source = openDetectionSource(path);
  if (!source) return reportCannotOpen(parsed, out, path, source.error(), source.problem());
  Result<SourceProbe> probe = probeSource(**source, path, ProbeOptions{});
  if (!probe) return reportCannotOpen(parsed, out, path, probe.error(), {});
  warnIfReadStopped(parsed, out, path, **source);
  // Both stores are passed as raw pointers and stay owned by this function; the custom formats are
  // needed again below to name the chosen format.
  const DetectedFormat resolved = chooseFormatForFile(path, probe->head, probe->tail, std::nullopt,
                                                      customFormats.get(), configStore.get(), std::nullopt);
  // Text output gets the full explanation in place of the record and returns here, so the warnings
  // below are issued for the other output formats only.
  if (parsed.global.output == cli::OutputFormat::Text) {
    out.writeOut(consoleText(explainEffectiveFormat(resolved, path, customFormats.get()), true));
    return cli::Success;
  }
  // Each problem is a warning of its own, led by its configuration file's path when it has one;
  // the record holds just their number.
  for (const ResolutionProblem& problem : resolved.problems) {
    out.warning(parsed,
                problem.configPath.empty() ? problem.message : problem.configPath + u": " + problem.message);
  }
  out.printObject(parsed.global.output, resolutionRecord(resolved, path, customFormats.get()));
  return cli::Success;
}

}  // namespace qv
