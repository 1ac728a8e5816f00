/*
 * Turns one resolved format into two texts: a multi-line report, and a button label with its
 * tooltip. Both read the same DetectedFormat and take format names from formatReferenceName with
 * the caller's custom profiles. They share the two tests below, so they agree on when
 * configuration decided and when the detector's dissent deserves a mention. Nothing is resolved or
 * changed here.
 */
#include "formats/resolution/FormatResolutionText.h"

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"
#include "formats/resolution/CustomProfiles.h"
#include "formats/resolution/FormatChoice.h"

namespace qv {

namespace {

// A range test on the enumerators: those from FileRule to Inherited must stay contiguous. A source
// placed between them gains the configuration lines in both texts.
bool decidedByConfig(FormatSource source) {
  return source >= FormatSource::FileRule && source <= FormatSource::Inherited;
}

// The second note would only repeat the first when content alone gives the detected format.
bool showsDetectorDisagrees(const DetectedFormat& resolved) {
  // False when the change already suggested names the detector's own kind. If content alone leads
  // to some other format, such as a custom profile, both notes appear.
  return resolved.isHighConfidence() &&
         !(resolved.suggestsChange() &&
           sameFormat(resolved.contentFormat, FormatReference{resolved.detection.kind, {}}));
}

// Lengths are UTF-16 units and the ellipsis counts: 28 units stay whole, while 40 become 27 plus
// the ellipsis, or 26 plus it when the 27th is a high surrogate.
std::u16string shortName(const std::u16string& name) {
  if (name.size() <= kMaxButtonNameLength) return name;
  std::u16string cut = name.substr(0, kMaxButtonNameLength - 1);
  if (isHighSurrogate(cut.back())) cut.pop_back();  // never half a character
  return cut + u"\u2026";
}

}  // namespace

std::u16string explainEffectiveFormat(const DetectedFormat& resolved, std::u16string_view path,
                                      const ICustomProfiles* customFormats) {
  const auto nameOf = [&](const FormatReference& f) { return formatReferenceName(f, customFormats); };
  std::u16string text =
      format(u"File:      {}\nFormat:    {} ({})\nSource:    {}\n", path, nameOf(resolved.format),
             formatIdText(resolved.format), formatSourceCaption(resolved.source));
  if (decidedByConfig(resolved.source)) {
    text += format(u"Config:    {}\nRule:      {}\n", resolved.configPath,
                   resolved.rulePattern.empty() ? std::u16string(u"(folder default)") : resolved.rulePattern);
  }
  const std::u16string detection = describeDetection(resolved.detection);
  text += u"Detector:  " + detection + u"\n";
  if (resolved.suggestsChange()) {
    text += format(u"Note:      by content alone Varnek would use {} ({})\n", nameOf(resolved.contentFormat),
                   formatSourceCaption(resolved.contentSource));
  }
  if (showsDetectorDisagrees(resolved))
    text += u"Note:      the content detector disagrees: " + detection + u"\n";
  text += u"\nResolution, highest priority first:\n";
  for (const ResolutionStep& step : resolved.steps) {
    const std::u16string state = step.state == CandidateState::Information
                                     ? std::u16string()
                                     : format(u"  [{}]", formatCandidateStateText(step.state));
    text += format(u"  {}\n      {}{}\n", step.name, step.detail, state);
  }
  for (const ResolutionProblem& problem : resolved.problems) {
    // The report lists every problem, while the tooltip filters them. Each entry starts with a
    // line break instead of ending with one: the first break leaves a blank line after the steps,
    // later ones end the entry before.
    text +=
        format(u"\n{}: {}{}", problem.severity == kResolutionIgnored ? u"Ignored" : u"Warning",
               problem.configPath.empty() ? std::u16string() : problem.configPath + u": ", problem.message);
  }
  // Ends the last problem's line, which the loop leaves open.
  if (!resolved.problems.empty()) text += u"\n";
  return text;
}

FormatButtonText describeFormatResolution(const DetectedFormat& resolved,
                                          const ICustomProfiles* customFormats) {
  FormatButtonText button;
  button.isSession = resolved.source == FormatSource::Session;
  const std::u16string name = formatReferenceName(resolved.format, customFormats);
  // Only the name is shortened, so an automatic label can reach 35 units: 28 plus the 7 of "Auto
  // (" and ")". The tooltip carries the full name.
  button.label = button.isSession ? shortName(name) : u"Auto (" + shortName(name) + u")";
  std::u16string& tip = button.tooltip;
  tip =
      u"Effective format: " + name + u"\nResolution: " + std::u16string(formatSourceCaption(resolved.source));
  if (decidedByConfig(resolved.source)) {
    tip += u"\n" + resolved.configPath;
    if (!resolved.rulePattern.empty()) tip += u" - " + resolved.rulePattern;
  }
  for (const ResolutionProblem& problem : resolved.problems) {
    // A warning that does not affect this file stays out of the tooltip; ignored entries are shown
    // either way.
    if (problem.severity == kResolutionIgnored || problem.affectsFile) tip += u"\n" + problem.message;
  }
  if (resolved.viewAsUnavailable) tip += u"\nThe format chosen with View As is no longer available";
  if (resolved.suggestsChange()) {
    tip += u"\nDetection alone would choose: " + formatReferenceName(resolved.contentFormat, customFormats);
  }
  if (showsDetectorDisagrees(resolved))
    tip += u"\nContent detector disagrees: " + describeDetection(resolved.detection);
  tip += button.isSession
             ? u"\n\nChosen for this session (View As). Auto returns to the configuration and detection."
             : u"\n\nClick to choose another format for this session.";
  return button;
}

}  // namespace qv
