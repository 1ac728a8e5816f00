// The File section and the product section: what the system knows of the file and how it is read.

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "core/time/LocalTime.h"
#include "documents/inspector/FileInspectorSections.h"

namespace qv::inspector {

namespace {

constexpr std::u16string_view kProductName = u"Varnek";
// A middle dot with a blank on each side, put between a name and its confidence.
constexpr std::u16string_view kDot = u" \u00B7 ";

// Has no default case, so each source is spelled out; the empty result is for a value outside the
// enum.
std::u16string_view sourceCaption(InspectorFormatSource source) {
  switch (source) {
    case InspectorFormatSource::ViewAs:
      return u"View As (this session)";
    case InspectorFormatSource::FileRule:
      return u"File rule";
    case InspectorFormatSource::FolderRule:
      return u"Folder rule";
    case InspectorFormatSource::FolderConfiguration:
      return u"Folder configuration";
    case InspectorFormatSource::InheritedConfiguration:
      return u"Inherited configuration";
    case InspectorFormatSource::ProfileAssociation:
      return u"Profile association";
    case InspectorFormatSource::AutoDetected:
      return u"Auto-detected";
    case InspectorFormatSource::PreviousFileOfSeries:
      return u"Previous file of the series";
    case InspectorFormatSource::Fallback:
      return u"Fallback";
  }
  return {};
}

// Tells whether the format came from a rule or a configuration. The Configuration and Rule rows
// and the word "configured" hang on this, so a new source of that kind must be added here as well.
// View As and a profile association do not count.
bool isConfigured(InspectorFormatSource source) {
  return source == InspectorFormatSource::FileRule || source == InspectorFormatSource::FolderRule ||
         source == InspectorFormatSource::FolderConfiguration ||
         source == InspectorFormatSource::InheritedConfiguration;
}

// The detector chose the format in use, and says how sure it was.
bool namesConfidence(const InspectorFormat& format) {
  // All four must hold: a confidence shown beside a custom profile, or beside a format the
  // detector did not pick, would vouch for the wrong choice.
  return format.source == InspectorFormatSource::AutoDetected && !format.isCustom &&
         format.usesDetectedFormat && !format.confidenceText.empty();
}

// Picks one word for how the format was found, then appends what applies on top of it. A
// configured format with partial support and a custom profile P gives "configured, partial, custom
// profile P".
std::u16string formatDetail(const InspectorFormat& format) {
  std::u16string detail;
  if (format.source == InspectorFormatSource::ViewAs) {
    detail = u"chosen";
  } else if (isConfigured(format.source)) {
    detail = u"configured";
  } else if (namesConfidence(format)) {
    detail = u"detected, " + format.confidenceText;
  } else {
    detail = format.source == InspectorFormatSource::Fallback ? u"no format matched" : u"detected";
  }
  if (format.partialSupport) detail.append(u", partial");
  if (format.isCustom) detail.append(u", custom profile ").append(format.customProfileName);
  return detail;
}

// Compares the detector's opinion with a format that was settled some other way. Called by
// addResolutionRows for sources other than auto-detection and fallback, where there is a second
// opinion to compare.
void addDetectorRows(InspectorSection& section, const InspectorFormat& format) {
  std::u16string detector =
      format.detectorFellBack ? std::u16string(u"nothing matched") : format.detectedName;
  if (!format.detectorFellBack && !format.isCustom && !format.confidenceText.empty()) {
    detector.append(kDot).append(format.confidenceText);
  }
  section.add(u"Auto detector", std::move(detector)).detail = format.suggestsChange ? u"differs" : u"agrees";
  // The content row is left out when the detector suggests a change and its format is already the
  // one named by the resolution. High confidence alone is therefore not enough.
  if (format.highConfidence && !(format.suggestsChange && format.detectedNamesResolutionFormat)) {
    section.add(u"Content detector", format.detectedName + std::u16string(kDot) + format.confidenceText)
        .detail = u"differs";
  }
}

void addW3cRow(InspectorSection& section, const InspectorFormat& format) {
  // Zero columns means no field names are known. It returns here so that the row never reads "0
  // columns".
  if (format.w3cColumns == 0) {
    section.add(u"W3C fields", u"none - columns are numbered").detail = u"no #Fields directive";
    return;
  }
  section.add(u"W3C fields", formatThousands(format.w3cColumns) + u" columns").detail =
      format.w3cDefaultLayout ? u"IIS default layout (no #Fields directive in the head)"
                              : u"#Fields directive";
}

// The separator goes in only once `out` holds text, so the result has none at its start, and an
// empty list gives an empty text.
std::u16string joined(const std::vector<std::u16string>& texts, std::u16string_view separator) {
  std::u16string out;
  for (const auto& text : texts) {
    if (!out.empty()) out.append(separator);
    out.append(text);
  }
  return out;
}

// One line for each candidate worth explaining, split by line breaks.
std::u16string candidateLines(const InspectorFormat& format) {
  std::u16string lines;
  for (const auto& candidate : format.candidates) {
    // The winner and the detected format are skipped because they are not alternatives, unless
    // they were rejected: a rejected candidate is always listed.
    if (!candidate.rejected && (candidate.winner || candidate.namesDetectedFormat)) continue;
    if (!lines.empty()) lines.push_back(u'\n');
    lines.append(candidate.formatName);
    // A rejected candidate has no score in its line: "Name: reason" against "Name (40): reason;
    // reason".
    lines.append(candidate.rejected ? std::u16string(u": ") : qv::format(u" ({}): ", candidate.score));
    lines.append(joined(candidate.reasons, u"; "));
  }
  return lines;
}

void addEvidenceRows(InspectorSection& section, const InspectorFormat& format) {
  if (!format.evidence.empty()) {
    InspectorRow& row = section.add(u"Evidence", joined(format.evidence, u"; "));
    row.dim = true;
    row.wrap = true;
  }
  std::u16string others = candidateLines(format);
  if (!others.empty()) {
    InspectorRow& row = section.add(u"Other candidates", others);
    // The row was given a copy of the text, so the original can be moved into `fullValue`, which
    // keeps the line breaks whole.
    row.fullValue = std::move(others);
    row.dim = true;
    row.wrap = true;
  }
}

// Lays out the format from the result down to the reasons: the format, where it came from, the
// rule behind it, the detector's view, then warnings and evidence.
void addResolutionRows(InspectorSection& section, const InspectorFormat& format) {
  section.add(u"Format", format.displayName, InspectorAction::ChooseFormat).detail = formatDetail(format);
  std::u16string resolution(sourceCaption(format.source));
  if (namesConfidence(format)) resolution.append(kDot).append(format.confidenceText);
  section.add(u"Resolution", std::move(resolution), InspectorAction::ExplainFormatResolution);
  if (isConfigured(format.source)) {
    section.add(u"Configuration", format.configurationPath, InspectorAction::EditLocalConfiguration);
    // An empty pattern means the folder's default applied, with no rule for particular names.
    section.add(u"Rule", format.rulePattern.empty() ? std::u16string(u"folder default") : format.rulePattern);
  }
  // Separate from the configured case above, as View As is not a configured source; so the two
  // "Configuration" rows do not appear together for it.
  if (format.configurationChangedUnderViewAs) {
    section.add(u"Configuration", u"changed - View As is still in force").dim = true;
  }
  if (format.source != InspectorFormatSource::AutoDetected &&
      format.source != InspectorFormatSource::Fallback) {
    addDetectorRows(section, format);
  }
  if (format.isIis) addW3cRow(section, format);
  for (const auto& warning : format.warnings) {
    InspectorRow& row =
        section.add(warning.configuredProfile ? u"Configured" : u"Configuration", warning.subject);
    row.detail = warning.reason;
    row.wrap = true;
    row.error = true;
  }
  // Evidence explains the detector's choice, so it is shown only when that choice is the format in
  // use, without a custom profile on top.
  if (format.source == InspectorFormatSource::AutoDetected && !format.isCustom && format.usesDetectedFormat) {
    addEvidenceRows(section, format);
  }
}

// The order matters: a document without an index is settled before its progress is read. 250 of
// 1000 bytes gives "25% (building)".
std::u16string indexedText(const InspectorDocument& document) {
  if (!document.hasLineIndex) return u"Tail only";
  if (document.lineIndexComplete) return u"Yes";
  // An empty range counts as done, which avoids dividing zero by zero. The figure is rounded, so
  // 99.6 already shows as 100% while building.
  double percent = document.indexedRange == 0 ? 100.0
                                              : static_cast<double>(document.indexedBytes) * 100.0 /
                                                    static_cast<double>(document.indexedRange);
  return qv::format(u"{:.0f}% (building)", percent);
}

// Reads `context.series` without a test, so it may be called only when a series exists, as
// productSection does.
std::u16string datedRotationText(const InspectorContext& context) {
  if (context.isPreviousFile) return u"A previous file - the tab follows the log";
  const InspectorSeries& series = *context.series;
  std::u16string text = seriesStateText(series, context.followDatedNames);
  // The pattern is added just while the series moves along; in the other states the text names the
  // obstacle alone.
  bool moving =
      series.state == InspectorSeriesState::Following || series.state == InspectorSeriesState::OpeningNext;
  if (moving && !series.pattern.empty()) text.append(u" - ").append(series.pattern);
  return text;
}

// Counts enabled rules only. Two rules that are both disabled give "0 rules", which stays distinct
// from "No rules" for an empty list.
std::u16string alertRulesText(const InspectorContext& context) {
  if (context.alertRules.empty()) return u"No rules";
  std::size_t enabled = 0;
  for (const auto& rule : context.alertRules) enabled += rule.enabled;
  return qv::format(u"{} rule{}", enabled, enabled == 1 ? u"" : u"s");
}

}  // namespace

InspectorSection fileSection(const InspectorDocument& document, const InspectorContext& context) {
  InspectorSection section;
  section.id = InspectorSectionId::File;
  section.title = u"File";
  if (!context.typeName.empty()) section.add(u"Type", context.typeName);
  section.add(u"Size",
              qv::format(u"{} ({} bytes)", formatByteSize(document.size), formatThousands(document.size)));
  // The two times are optional, and an unknown one leaves its row out.
  if (document.created) section.add(u"Created", formatLocalTime(*document.created, true, false));
  if (document.modified) section.add(u"Modified", formatLocalTime(*document.modified, true, false));
  section.add(u"Folder", document.folder, InspectorAction::RevealInExplorer);
  if (document.archiveMember) {
    section.add(u"Archive", document.archiveName);
    if (!document.entryName.empty()) section.add(u"Entry", document.entryName);
  }
  section.summary = formatByteSize(document.size);
  return section;
}

InspectorSection productSection(const InspectorDocument& document, const InspectorContext& context) {
  InspectorSection section;
  section.id = InspectorSectionId::Product;
  section.title = kProductName;
  section.add(u"Encoding", document.encodingName, InspectorAction::ChooseEncoding).detail =
      document.encodingChosen ? u"chosen" : u"detected";
  addResolutionRows(section, document.format);
  section.add(u"Line endings", document.lineEndings.empty() ? std::u16string(u"-") : document.lineEndings);
  // The count is shown once the index is complete, as no total is known before. `lineNumberAtEnd`
  // is one past the count, so 101 gives 100 lines; the test for zero keeps the unsigned
  // subtraction from wrapping round.
  if (document.lineIndexComplete) {
    std::uint64_t lines = document.lineNumberAtEnd > 0 ? document.lineNumberAtEnd - 1 : 0;
    section.add(u"Lines", formatThousands(lines));
  }
  section.add(u"Indexed", indexedText(document),
              document.lineIndexComplete ? InspectorAction::None : InspectorAction::BuildFullLineIndex);
  section.add(u"Rotation", document.followOriginal ? u"Follow original file" : u"Follow pathname",
              InspectorAction::RotationPolicy);
  // This test is what datedRotationText relies on. For a previous file the row is plain text
  // without the settings action.
  if (context.series) {
    section.add(u"Dated rotation", datedRotationText(context),
                context.isPreviousFile ? InspectorAction::None : InspectorAction::DatedRotationSettings);
  }
  std::u16string monitoring = context.monitoringPaused ? u"Paused (all monitoring)"
                              : context.background     ? u"In background"
                                                       : u"While open";
  section.add(u"Monitoring", std::move(monitoring), InspectorAction::BackgroundMonitoring);
  section.add(u"Alerts", alertRulesText(context), InspectorAction::AddAlert);
  section.summary = document.format.shortName + u", " + document.encodingName;
  return section;
}

}  // namespace qv::inspector
