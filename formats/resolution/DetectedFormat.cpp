/*
 * Gives the keys, captions and state texts for enum values, and answers two questions about a
 * finished resolution. The text tables are indexed by the enum's numeric value, so their order is
 * tied to the enums.
 */
#include "formats/resolution/DetectedFormat.h"

#include <array>

namespace qv {

namespace {

struct SourceTexts {
  std::u16string_view key;
  std::u16string_view caption;
};

// One entry per FormatSource in the order of its values; a new source needs its texts at the
// matching index.
constexpr std::array<SourceTexts, 9> kSourceTexts = {{
    {u"session", u"View As (this session)"},
    {u"file-rule", u"File rule"},
    {u"folder-rule", u"Folder rule"},
    {u"folder-default", u"Folder configuration"},
    {u"inherited", u"Inherited configuration"},
    {u"profile-association", u"Profile association"},
    {u"detected", u"Auto-detected"},
    {u"series", u"Previous file of the series"},
    {u"fallback", u"Fallback"},
}};

// CandidateState::Information has the value 4, just past this table, and so gets an empty text.
constexpr std::array<std::u16string_view, 4> kStateTexts = {u"used", u"overridden", u"unavailable",
                                                            u"ignored"};
// The same scale as the levels confidenceText puts into words, where 3 is "high confidence".
constexpr int kHighConfidenceLevel = 3;

bool isAutomaticOnly(FormatSource source) {
  return source == FormatSource::Detected || source == FormatSource::Fallback;
}

}  // namespace

std::u16string_view formatSourceKey(FormatSource source) {
  const auto index = static_cast<std::size_t>(source);
  return index < kSourceTexts.size() ? kSourceTexts[index].key : std::u16string_view();
}

std::u16string_view formatSourceCaption(FormatSource source) {
  const auto index = static_cast<std::size_t>(source);
  return index < kSourceTexts.size() ? kSourceTexts[index].caption : std::u16string_view();
}

std::u16string_view formatCandidateStateText(CandidateState state) {
  const auto index = static_cast<std::size_t>(state);
  return index < kStateTexts.size() ? kStateTexts[index] : std::u16string_view();
}

// Overwrites whatever was there without looking at chosen; keeping the first choice is up to the
// caller, as ChoiceBuilder does.
void DetectedFormat::setChoice(FormatReference reference, std::shared_ptr<const CompiledFormat> compiled,
                               FormatSource from) {
  format = std::move(reference);
  profile = std::move(compiled);
  source = from;
  chosen = true;
}

// Compares the detector's raw finding with the effective format. A detection of kFormatText means
// nothing was recognized, so it is no evidence against the choice.
bool DetectedFormat::isHighConfidence() const {
  return !isAutomaticOnly(source) && detection.kind != kFormatText &&
         confidenceLevel(detection.score) == kHighConfidenceLevel &&
         !sameFormat(FormatReference{detection.kind, {}}, format);
}

// Unlike isHighConfidence, this compares contentFormat, which may come from a claiming profile or
// the previous file of a series, and sets no confidence threshold.
bool DetectedFormat::suggestsChange() const {
  return !isAutomaticOnly(source) && !sameFormat(contentFormat, format) &&
         contentSource != FormatSource::Fallback;
}

}  // namespace qv
