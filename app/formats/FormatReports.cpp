/*
 * Turns a document's resolution record into the texts of the two format reports. The record holds
 * two answers side by side: what the content alone gives and what is in use. The first report
 * compares them to decide whether to offer a switch, while the second takes the full explanation
 * and appends a sentence for each fact that applies.
 */
#include "app/formats/FormatReports.h"

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/lists/JoinedText.h"
#include "formats/resolution/CustomProfiles.h"
#include "formats/resolution/FormatChoice.h"
#include "formats/resolution/FormatResolutionText.h"

namespace qv::app {

namespace {

// What the content detector found for its winner; empty when nothing won.
std::u16string detectionEvidence(const ContentDetection& detection) {
  const std::optional<DetectionCandidate> winner = detection.winningCandidate();
  return winner ? joinTexts(winner->reasons, u"; ") : std::u16string();
}

}  // namespace

DetectFromContentReport detectFromContentReport(const DetectedFormat& resolved,
                                                const ICustomProfiles* customFormats) {
  DetectFromContentReport report;
  report.title = u"Detect from Content";
  // The proposal is set even when no button is offered, so viewAsButton, not this field, tells
  // whether there is something to switch to.
  report.proposal = resolved.contentFormat;
  const std::u16string proposed = formatReferenceName(resolved.contentFormat, customFormats);
  // A Fallback source means that nothing recognized the content, so the sentence says so instead
  // of presenting Plain Text as a finding.
  report.mainText = resolved.contentSource == FormatSource::Fallback
                        ? std::u16string(u"The content matches no format: Plain Text.")
                        : format(u"By its content this file is {}.", proposed);

  report.detail = format(u"Content detector: {}\n", describeDetection(resolved.detection));
  if (resolved.contentSource == FormatSource::ProfileAssociation)
    report.detail += format(u"The custom profile {} names files like this one.\n", proposed);
  if (resolved.contentSource == FormatSource::Detected) {
    // A detection without a winner, or a winner without reasons, gives an empty string, and the
    // Evidence line is then left out.
    if (const std::u16string evidence = detectionEvidence(resolved.detection); !evidence.empty())
      report.detail += u"Evidence: " + evidence + u"\n";
  }
  report.detail +=
      format(u"\nIn use: {} ({}). Detection ignores View As and .varnek files; it changes nothing by itself.",
             formatReferenceName(resolved.format, customFormats), formatSourceCaption(resolved.source));

  // Example: the content gives format A while View As holds B, so the button reads "&View As A".
  // If both are A, the button stays unset and the dialog has only Cancel.
  if (!sameFormat(resolved.contentFormat, resolved.format)) report.viewAsButton = u"&View As " + proposed;
  return report;
}

std::u16string formatResolutionReport(const DetectedFormat& resolved, std::u16string_view path,
                                      const ICustomProfiles* customFormats,
                                      const FormatResolutionFacts& facts) {
  // The two facts are independent, so both sentences can follow the explanation, the View As one
  // first.
  std::u16string text = explainEffectiveFormat(resolved, path, customFormats);
  if (facts.configChangedAfterViewAs)
    text += u"\nA .varnek changed after you chose View As: the View As choice stays until you choose Auto.\n";
  if (facts.safeMode) text += u"\nSafe mode: .varnek files are not read.\n";
  return text;
}

std::u16string formatResolutionTitle(std::u16string_view path) {
  return u"Format Resolution - " + std::u16string(fileNameOfPath(path));
}

}  // namespace qv::app
