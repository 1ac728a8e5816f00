/*
 * Runs a sample through a format profile and reports the stages as steps with a status, a text and
 * the setting concerned. PreviewBuilder::run fixes the order: the definition's diagnostics decide
 * whether to go on, the lines are framed into records, one record is parsed, and later steps read
 * that parse result and the record made from it. The stages share the FormatPreview being filled
 * and the builder's normalised text, into which the lines are views. Both public builders go
 * through buildGuarded, which times the work and keeps finished steps when memory runs out.
 */
#include "formats/preview/FormatPreview.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "formats/custom/FormatDefinitionFile.h"
#include "formats/detection/DetectionTests.h"
#include "formats/extraction/ExtractionStep.h"
#include "formats/families/DelimitedSplitter.h"
#include "formats/record/TypedRecordSummary.h"

namespace qv {

namespace {

constexpr std::size_t kFramingRangesListed = 8;
constexpr std::size_t kRecordsListed = 12;
constexpr std::size_t kLinesListed = 60;
constexpr std::size_t kLinesListedPerRecord = 8;
constexpr std::size_t kListedLineUnits = 240;
// A record start is looked for in this much of a line, so a pattern that needs text further on
// does not match there.
constexpr std::size_t kRecordStartTestUnits = 4096;
// With fewer lines, one record per line is too ordinary to cast doubt on a pattern.
constexpr std::size_t kMinLinesForBroadStartHint = 3;
// Share of the evaluated lines that must have the reported column count: of 10 lines, 8 are enough
// and 7 are not.
constexpr double kDelimitedShareWanted = 0.8;

// A failed match (a limit reached) counts as no match.
bool lineStartsRecord(std::u16string_view line, const CompiledFormat& format) {
  FormatDiagnostics ignored;
  return searchProfilePattern(format.recordStart, cutToLength(line, kRecordStartTestUnits), nullptr, nullptr,
                              ignored, u"");
}

// The titles must equal those the step methods pass to add, so that a refused definition lists the
// same stages. Conditions, Conversions and Performance are left out because those steps appear
// only when there is something to tell.
constexpr std::u16string_view kStepsAfterDefinition[] = {
    u"Detection", u"Framing", u"Common extraction", u"Record type", u"Specific extraction",
    u"Semantics", u"Summary"};

struct RoleCaption {
  SemanticRole role;
  std::u16string_view caption;
};
// recordRoleList walks this table, so its order is the order of roles in the Semantics step,
// whatever the order of the record's fields.
constexpr RoleCaption kRoleCaptions[] = {
    {SemanticRole::Timestamp, u"Timestamp"},
    {SemanticRole::Severity, u"Severity"},
    {SemanticRole::Message, u"Message"},
    {SemanticRole::Logger, u"Logger"},
    {SemanticRole::Duration, u"Duration"},
    {SemanticRole::Correlation, u"Correlation"},
    {SemanticRole::Thread, u"Thread"},
    {SemanticRole::Exception, u"Exception"},
    {SemanticRole::Url, u"URL"},
    {SemanticRole::Status, u"Status"},
    {SemanticRole::User, u"User"},
    {SemanticRole::Host, u"Host"},
};

std::u16string_view plural(std::uint64_t count) {
  return count == 1 ? u"" : u"s";
}

// Carriage returns go everywhere, line feeds only at the end: "a\r\nb\r\n\r\n" is the lines "a" and "b".
std::u16string normalisedSampleText(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (char16_t c : text) {
    // A lone carriage return vanishes without ending a line: "a\rb" becomes "ab".
    if (c != u'\r') result += c;
  }
  while (!result.empty() && result.back() == u'\n') result.pop_back();
  return result;
}

// A value whose conversion failed was still found and is kept raw, so it counts as taken;
// conditionAndConversionSteps reports the failure. The test does not look at value.common, and
// specificExtractionStep uses it for a type's own fields too.
bool isCommonValue(const FieldValue& value) {
  return value.state == FieldState::Extracted || value.state == FieldState::ConversionFailed;
}

// The header line is split with the same delimiter, quote and escape as the framing gives for the
// data, so name i belongs to column i. The names are copied into strings and do not depend on the
// split buffer.
std::vector<std::u16string> columnNamesOf(std::u16string_view line, const Framing& framing) {
  SplitBuffer split;
  splitDelimited(line, DelimiterSpec{framing.delimiter, framing.quote, framing.escape, framing.header},
                 split);
  std::vector<std::u16string> names;
  for (std::size_t i = 0; i < split.columns.size(); ++i) names.emplace_back(columnText(line, split, i));
  return names;
}

// Serves one preview: a builder is made for a single run, and its methods add to p_ in the order
// that run sets. A method may rely on what earlier ones stored there: recordRanges, then parse,
// then record and summary.
class PreviewBuilder {
 public:
  PreviewBuilder(const FormatSample& sample, FormatPreview& preview) : sample_(sample), p_(preview) {}

  void run(const FormatDefinition& definition) {
    std::shared_ptr<const CompiledFormat> compiled = checkFormatProfile(definition);
    // Copied first because the next call moves the pointer away. The order in which arguments are
    // evaluated is not fixed, so reading the messages through the pointer there could meet a null
    // one.
    const FormatDiagnostics diagnostics = compiled->diagnostics;
    run(std::move(compiled), diagnostics);
  }

  // `compiled` is null for a profile text that gave no definition; `diagnostics` then say why.
  void run(std::shared_ptr<const CompiledFormat> compiled, const FormatDiagnostics& diagnostics) {
    p_.recordText = normalisedSampleText(sample_.text);
    sampleText_ = p_.recordText;  // the record text is cut to the previewed record later
    p_.sampleText = sampleText_;
    // The views in lines_ point into sampleText_, which must not change from here on.
    lines_ = splitAtLineFeeds(sampleText_);
    p_.compiled = std::move(compiled);
    p_.diagnostics = diagnostics;
    // Errors end the run here, and so does a missing compiled format, since the steps below
    // dereference it.
    if (!definitionStep() || !p_.compiled) return;
    detectionStep();
    // framingStep and parsePreviewedRecord read the ranges made here, so this comes before both.
    frameRecords();
    framingStep();
    parsePreviewedRecord();
    commonExtractionStep();
    recordTypeStep();
    conditionAndConversionSteps();
    buildRecordAndSummary();
    semanticsStep();
    summaryStep();
    performanceStep();
    recordListing();
  }

 private:
  const Framing& framing() const { return p_.compiled->definition.framing; }
  // Gate for the steps that need fields: when it is false, the semantics and summary steps report
  // Skipped and no summary is made.
  bool commonMatched() const {
    return p_.parse.status != MatchOutcome::EnvelopeMissed && p_.parse.status != MatchOutcome::Unusable;
  }

  void add(std::u16string_view title, PreviewStepStatus status, std::u16string text,
           std::u16string_view location = {}) {
    p_.steps.push_back(PreviewStep{std::u16string(title), status, std::move(text), std::u16string(location)});
  }

  // False when the definition has errors: the rest is skipped and no record is parsed.
  bool definitionStep() {
    std::size_t errors = 0;
    std::size_t warnings = 0;
    // Just the first error is quoted, with its path as the step's location; the count tells of the
    // others.
    const FormatDiagnostic* firstError = nullptr;
    for (const auto& diagnostic : p_.diagnostics) {
      if (diagnostic.severity == DiagnosticSeverity::Error) {
        if (errors++ == 0) firstError = &diagnostic;
      } else if (diagnostic.severity == DiagnosticSeverity::Warning) {
        ++warnings;
      }
    }
    if (firstError != nullptr) {
      add(u"Definition", PreviewStepStatus::Error,
          format(u"{} error{} - {}", errors, plural(errors), firstError->message), firstError->path);
      for (std::u16string_view title : kStepsAfterDefinition) {
        add(title, PreviewStepStatus::Skipped,
            u"the definition has errors - the saved format stays in force");
      }
      return false;
    }
    if (warnings == 0) {
      add(u"Definition", PreviewStepStatus::Ok, u"valid");
    } else {
      add(u"Definition", PreviewStepStatus::Warning,
          format(u"valid, {} warning{}", warnings, plural(warnings)));
    }
    return true;
  }

  void detectionStep() {
    const FileMatch& rules = p_.compiled->definition.fileMatch;
    p_.hasDetectionRules = !rules.extensions.empty() || !rules.names.empty() || !rules.content.empty();
    if (!p_.hasDetectionRules) {
      add(u"Detection", PreviewStepStatus::Info,
          u"no detection rules - files use this format only where you choose it (View As, Use For)",
          u"fileMatch");
      return;
    }
    // The added line feed completes the last line of the sample, which would otherwise look cut
    // off to a test that counts only ended lines.
    const FileClaim& claim = p_.detection =
        matchFileClaim(*p_.compiled, sample_.fileName, sample_.text + u"\n");
    const std::u16string content =
        claim.contentTested ? format(u"content {} of {} lines", claim.linesMatched, claim.linesTested) : u"";
    // Name and content must both hold when the profile has rules for both; without a content
    // pattern the name is enough.
    if (claim.nameMatched && (claim.contentMatched || !claim.contentTested)) {
      add(u"Detection", PreviewStepStatus::Ok,
          (claim.contentTested ? u"file name and " + content : u"file name") +
              u" - wins over built-in detection",
          u"fileMatch");
    } else if (!claim.hasNameRules && claim.contentMatched) {
      add(u"Detection", PreviewStepStatus::Ok, content + u" - used where built-in detection finds nothing",
          u"fileMatch");
    } else if (!claim.hasNameRules || claim.nameMatched) {
      // Reached when the content test failed and the name is not to blame: either there are no
      // name rules, or the name matched.
      add(u"Detection", PreviewStepStatus::Warning,
          format(u"the content pattern does not match enough lines ({})", content), u"fileMatch.content");
    } else if (!sample_.fileName.empty()) {
      // The name rules failed here, whatever the content did. The content counts are still added,
      // so a good content match stays visible.
      std::u16string text = format(u"\"{}\" does not match the extensions / names", sample_.fileName);
      if (!content.empty()) text += u"; " + content;
      add(u"Detection", PreviewStepStatus::Warning, std::move(text), u"fileMatch");
    } else {
      add(u"Detection", PreviewStepStatus::Warning,
          content.empty() ? std::u16string(u"the sample has no file name to test")
                          : format(u"the sample has no file name to test ({})", content),
          u"fileMatch");
    }
  }

  void frameRecords() {
    const bool multiLine = framing().kind == FramingKind::Multiline;
    // A limit of 0 is read as 1, which makes each line a record of its own.
    const std::uint64_t maxLines = std::max<std::uint64_t>(framing().maxLines, 1);
    for (std::uint64_t i = 0; i < lines_.size(); ++i) {
      if (i > 0 && multiLine && p_.compiled->isContinuationLine(lines_[i])) {
        auto& current = p_.recordRanges.back();
        if (current.second - current.first + 1 < maxLines) {
          current.second = i;
          continue;
        }
        reachesMaxLines_ = true;
      }
      p_.recordRanges.emplace_back(i, i);
    }
  }

  bool startsRecord(std::u16string_view line) { return lineStartsRecord(line, *p_.compiled); }

  void framingStep() {
    switch (framing().kind) {
      case FramingKind::Delimited:
        delimitedFramingStep();
        return;
      case FramingKind::Multiline:
        multiLineFramingStep();
        return;
      default:
        if (lines_.size() == 1) {
          add(u"Framing", PreviewStepStatus::Ok, u"one record per line", u"framing");
        } else {
          add(u"Framing", PreviewStepStatus::Info,
              format(u"one record per line - {} records; the first is previewed", lines_.size()), u"framing");
        }
        return;
    }
  }

  void delimitedFramingStep() {
    const Framing& f = framing();
    const SplitStatistics stats =
        sampleLineStatistics(lines_, DelimiterSpec{f.delimiter, f.quote, f.escape, f.header}, 0);
    // The test of evaluated keeps 0 >= 0 from passing when no line could be judged. A single
    // column means that the delimiter split nothing.
    const bool sound = stats.columns >= 2 && stats.evaluated > 0 &&
                       static_cast<double>(stats.columnLines) >=
                           kDelimitedShareWanted * static_cast<double>(stats.evaluated);
    add(u"Framing", sound ? PreviewStepStatus::Ok : PreviewStepStatus::Warning,
        format(u"one record per line, split by {}: {} of {} lines have {} column{}{}",
               delimiterCaption(f.delimiter), stats.columnLines, stats.evaluated, stats.columns,
               plural(stats.columns),
               f.header == HeaderMode::FirstLine ? u"; the first line names them" : u""),
        u"framing.delimiter");
  }

  void multiLineFramingStep() {
    const bool hasStart = !framing().recordStart.empty();
    // Just the first finding that applies is reported. This one leads because, when no line
    // matches at all, the next test would blame the first line alone.
    if (hasStart && !anyLineMatchesRecordStart(lines_, *p_.compiled)) {
      add(u"Framing", PreviewStepStatus::Warning,
          u"no line matches the record start - the whole sample would be one record", u"framing.recordStart");
    } else if (hasStart ? !startsRecord(lines_.front()) : p_.compiled->isContinuationLine(lines_.front())) {
      // Without a record start pattern, the continuation test alone decides whether the first line
      // belongs to a record before it.
      add(u"Framing", PreviewStepStatus::Warning,
          u"the first line is a continuation - in a file it would join the previous record (orphan "
          u"continuation)",
          hasStart ? u"framing.recordStart" : u"framing.continuation");
    } else if (reachesMaxLines_) {
      add(u"Framing", PreviewStepStatus::Warning,
          format(u"a record reaches Max lines ({}) - it is split there", framing().maxLines),
          u"framing.maxLines");
    } else if (lines_.size() >= kMinLinesForBroadStartHint && p_.recordRanges.size() == lines_.size()) {
      // There are as many records as lines. Which pattern to doubt depends on whether the profile
      // sets a record start.
      if (hasStart) {
        add(u"Framing", PreviewStepStatus::Info,
            u"every line starts a record - is the record start pattern too broad?", u"framing.recordStart");
      } else {
        add(u"Framing", PreviewStepStatus::Info,
            u"no line continues a record - does the continuation pattern match?", u"framing.continuation");
      }
    } else {
      std::u16string ranges;
      const std::size_t listed = std::min(p_.recordRanges.size(), kFramingRangesListed);
      for (std::size_t i = 0; i < listed; ++i) {
        if (i > 0) ranges += u", ";
        ranges += lineRangeText(p_.recordRanges[i].first, p_.recordRanges[i].second);
      }
      if (p_.recordRanges.size() > kFramingRangesListed) ranges += u", ...";
      add(u"Framing", PreviewStepStatus::Ok,
          format(u"{} record{}: {}", p_.recordRanges.size(), plural(p_.recordRanges.size()), ranges),
          u"framing");
    }
  }

  void parsePreviewedRecord() {
    const auto [first, last] = p_.recordRanges.front();
    // The first record begins at offset 0, so the offset where its last line ends is also its
    // length: "ab\ncd" with the range 0 to 1 gives 3 + 2 = 5.
    const std::size_t end =
        static_cast<std::size_t>(lines_[last].data() - sampleText_.data()) + lines_[last].size();
    std::u16string recordText = sampleText_.substr(0, end);
    std::vector<std::u16string> columnNames;
    if (framing().kind == FramingKind::Delimited && framing().header == HeaderMode::FirstLine) {
      columnNames = columnNamesOf(lines_.front(), framing());
      if (lines_.size() >= 2) {
        recordText = std::u16string(lines_[1]);
        p_.recordStart = static_cast<std::uint32_t>(lines_[1].data() - sampleText_.data());
      }
    }
    p_.recordText = std::move(recordText);
    RecordMatchOptions options;
    options.maxCharacters = kPreviewRecordCharacters;
    options.explain = true;
    options.columnNames = columnNames;
    p_.parse = matchRecordType(*p_.compiled, p_.recordText, options);
    // Added after definitionStep has counted, so messages from parsing the record do not appear in
    // its numbers of errors and warnings.
    p_.diagnostics.insert(p_.diagnostics.end(), p_.parse.diagnostics.begin(), p_.parse.diagnostics.end());
  }

  // The engine's own words when a pattern gave up at `path` on this record, so the step says where.
  std::u16string engineGaveUp(std::u16string_view path) const {
    // The path and the opening words must both agree, so a change to the wording of that message
    // would drop it here without notice. When nothing is found, the empty result can be appended
    // as it is.
    for (const auto& diagnostic : p_.parse.diagnostics) {
      if (diagnostic.severity == DiagnosticSeverity::Warning && diagnostic.path == path &&
          diagnostic.message.starts_with(u"The pattern ")) {
        return u" - " + diagnostic.message;
      }
    }
    return {};
  }

  void commonExtractionStep() {
    const std::size_t total = p_.compiled->definition.fields.size();
    // The fields of a record type share this list of values, and value.common keeps them out of
    // the count.
    const std::size_t taken = static_cast<std::size_t>(
        std::count_if(p_.parse.values.begin(), p_.parse.values.end(),
                      [](const FieldValue& value) { return value.common && isCommonValue(value); }));
    const PreviewStepStatus status = taken < total ? PreviewStepStatus::Warning : PreviewStepStatus::Ok;
    // Tested before the envelope, because a delimited profile with an empty envelope would
    // otherwise be reported as having no common pattern.
    if (framing().kind == FramingKind::Delimited) {
      const std::size_t columns = p_.parse.captures.size();
      add(u"Common extraction", status,
          format(u"{} of {} field{} from {} column{}", taken, total, plural(total), columns, plural(columns)),
          u"fields");
    } else if (p_.compiled->definition.envelope.empty()) {
      add(u"Common extraction", PreviewStepStatus::Info,
          u"no common pattern - record types read the record themselves", u"envelope.pattern");
    } else if (commonMatched()) {
      add(u"Common extraction", status, format(u"{} of {} field{}", taken, total, plural(total)),
          u"envelope.pattern");
    } else {
      add(u"Common extraction", PreviewStepStatus::Error,
          u"the common pattern does not match this record" + engineGaveUp(u"envelope.pattern"),
          u"envelope.pattern");
    }
  }

  static std::u16string typeText(const RecordTypeDefinition& type) {
    return format(u"{} (priority {})", type.id, type.priority);
  }

  void recordTypeStep() {
    const auto& types = p_.compiled->definition.recordTypes;
    if (types.empty()) {
      add(u"Record type", PreviewStepStatus::Info, u"no record types", u"recordTypes");
      return;
    }
    if (!commonMatched()) {
      add(u"Record type", PreviewStepStatus::Skipped, u"the record is not of this format");
      return;
    }
    // recordType is an optional index into the types, and the range test guards the subscript
    // below.
    if (!p_.parse.recordType || *p_.parse.recordType >= types.size()) {
      add(u"Record type", PreviewStepStatus::Warning, u"no rule matched and there is no fallback type",
          u"recordTypes");
      return;
    }
    const std::size_t chosen = *p_.parse.recordType;
    const RecordTypeDefinition& type = types[chosen];
    const std::u16string path = format(u"recordTypes[{}]", chosen);
    // Fallback types are never tried by rule, so a chosen fallback was chosen because nothing else matched.
    if (p_.compiled->fallbackType == chosen) {
      add(u"Record type", PreviewStepStatus::Info, u"no rule matched - fallback " + type.id, path);
    } else {
      std::u16string others;
      // Other types whose rules matched as well turn the step into a warning and are named in it,
      // as in "http (priority 20) - also matched: any (priority 5)". Indexes beyond the list of
      // types are passed over.
      for (const auto& trace : p_.parse.trace) {
        if (!trace.matched || trace.recordType == chosen || trace.recordType >= types.size()) continue;
        others += (others.empty() ? u"" : u", ") + typeText(types[trace.recordType]);
      }
      add(u"Record type", others.empty() ? PreviewStepStatus::Ok : PreviewStepStatus::Warning,
          others.empty() ? typeText(type) : typeText(type) + u" - also matched: " + others, path);
    }
    // Called from here because it needs a chosen type; after the earlier returns the preview has
    // no Specific extraction step.
    specificExtractionStep(type, path);
  }

  void specificExtractionStep(const RecordTypeDefinition& type, const std::u16string& path) {
    if (type.fields.empty()) {
      add(u"Specific extraction", PreviewStepStatus::Skipped, u"the type has no own fields", path);
      return;
    }
    const std::size_t total = type.fields.size();
    const std::size_t taken = static_cast<std::size_t>(
        std::count_if(p_.parse.values.begin(), p_.parse.values.end(),
                      [](const FieldValue& value) { return !value.common && isCommonValue(value); }));
    // Points at the type's own extraction pattern when it has one, else at the type itself, as in
    // "recordTypes[2]".
    const std::u16string location = type.extract ? type.extract->path + u".pattern" : path;
    add(u"Specific extraction", taken < total ? PreviewStepStatus::Warning : PreviewStepStatus::Ok,
        format(u"{} of {} field{}", taken, total, plural(total)), location);
  }

  // Each of the two steps is added only when its count is not zero, and both counts take common
  // and specific values together.
  void conditionAndConversionSteps() {
    const auto count = [&](FieldState state) {
      return static_cast<std::size_t>(std::count_if(p_.parse.values.begin(), p_.parse.values.end(),
                                                    [&](const FieldValue& v) { return v.state == state; }));
    };
    if (const std::size_t omitted = count(FieldState::ConditionFalse)) {
      add(u"Conditions", PreviewStepStatus::Info,
          format(u"{} field{} omitted: condition false", omitted, plural(omitted)));
    }
    if (const std::size_t raw = count(FieldState::ConversionFailed)) {
      add(u"Conversions", PreviewStepStatus::Warning,
          format(u"{} value{} kept raw: conversion failed", raw, plural(raw)));
    }
  }

  void buildRecordAndSummary() {
    // The context is completed before it is moved into shared ownership. It gets the full sample
    // text, while fillRecord below gets the shorter recordText that p_.parse was made from.
    FormatContext context = makeFormatContext(kFormatCustom, sampleText_, {});
    context.attachCustomFormat(p_.compiled, sampleText_);
    p_.context = makeSharedFormatContext(std::move(context));
    p_.record.kind = kFormatCustom;
    // Filled before the summary is laid out, since presentTypedRecord takes the record, and
    // semanticsStep later looks up its roles.
    fillRecord(*p_.compiled, p_.parse, p_.recordText, p_.record);
    // As the Record pane shows it: laid out by the profile's own summary settings.
    if (commonMatched()) p_.summaryShown = presentTypedRecord(p_.compiled->definition, p_.record, p_.summary);
    // The Record pane shows a summary only when it is marked as made.
    p_.summary.ok = p_.summaryShown;
  }

  void semanticsStep() {
    if (!commonMatched()) {
      add(u"Semantics", PreviewStepStatus::Skipped, u"no fields");
      return;
    }
    const std::u16string roles = recordRoleList(p_.record);
    // A missing Message role is a warning even when other roles exist; those found are listed in
    // front of it.
    if (p_.record.fieldByRole(SemanticRole::Message) != nullptr) {
      add(u"Semantics", PreviewStepStatus::Ok, roles, u"fields");
    } else {
      add(u"Semantics", PreviewStepStatus::Warning,
          (roles.empty() ? u"no roles" : roles) + u" - no field has the Message role", u"fields");
    }
  }

  void summaryStep() {
    constexpr std::u16string_view kLocation = u"presentation.summary";
    // The cases run from no fields over no summary and a summary without a message to a full one,
    // so the summary's title is read only after summaryShown has told that there is one.
    if (!commonMatched()) {
      add(u"Summary", PreviewStepStatus::Skipped, u"no fields", kLocation);
    } else if (!p_.summaryShown) {
      add(u"Summary", PreviewStepStatus::Warning,
          u"none: no field has the Severity or Message role and no mapping is set", kLocation);
    } else if (!p_.summary.messageItem) {
      add(u"Summary", PreviewStepStatus::Warning, p_.summary.title + u" - no message", kLocation);
    } else {
      add(u"Summary", PreviewStepStatus::Ok, p_.summary.title, kLocation);
    }
  }

  void performanceStep() {
    const double micros = static_cast<double>(p_.parse.elapsedMicroseconds);
    // No step is added at or below the limit. Beyond it the time is shown in milliseconds: 12340
    // microseconds would read "12.3 ms".
    if (micros <= kSlowParseMicroseconds) return;
    add(u"Performance", PreviewStepStatus::Warning,
        format(u"{:.1f} ms on this sample - a pattern may backtrack heavily", micros / 1000.0));
  }

  void recordListing() {
    // The other framings make each line a record of its own, so there is no grouping to show.
    if (framing().kind != FramingKind::Multiline) return;
    std::size_t listedLines = 0;
    std::size_t record = 0;
    // Three limits work together: 12 records, 60 source lines over all records, and 8 lines within
    // each record.
    for (; record < p_.recordRanges.size() && record < kRecordsListed && listedLines < kLinesListed;
         ++record) {
      const auto [first, last] = p_.recordRanges[record];
      const std::uint64_t count = last - first + 1;
      add(format(u"Record {}", record + 1), PreviewStepStatus::Info,
          format(u"{} · {} source line{}{}", lineRangeText(first, last), count, plural(count),
                 record == 0 ? u" · previewed" : u""),
          u"framing");
      std::uint64_t line = first;
      for (; line <= last && line - first < kLinesListedPerRecord && listedLines < kLinesListed;
           ++line, ++listedLines) {
        // Line numbers count from 1 and are padded to 5 places, so that the texts start in the
        // same column.
        add(u"", PreviewStepStatus::SourceLine,
            format(u"{:>5}  {}", line + 1, cutToLength(lines_[line], kListedLineUnits)));
      }
      if (count > kLinesListedPerRecord) {
        // A record of 11 lines that meets no other limit shows 8 of them and then "... 3 more
        // lines".
        const std::uint64_t more = count - kLinesListedPerRecord;
        add(u"", PreviewStepStatus::SourceLine, format(u"       ... {} more line{}", more, plural(more)));
      }
    }
    if (p_.recordRanges.size() > kRecordsListed || listedLines >= kLinesListed) {
      add(u"", PreviewStepStatus::SourceLine, u"       ... (the rest of the sample is not listed)");
    }
  }

  // Borrowed, not owned: the sample must outlive the builder, which holds because the builder is a
  // temporary inside the build call.
  const FormatSample& sample_;
  // Filled in place, so that steps already added survive when a later one runs out of memory.
  FormatPreview& p_;
  // Owns the characters that lines_ refers to; changing or moving it after the split would leave
  // those views dangling.
  std::u16string sampleText_;
  std::vector<std::u16string_view> lines_;  // of sampleText_
  // Set by frameRecords and read by multiLineFramingStep.
  bool reachesMaxLines_ = false;
};

}  // namespace

namespace {

// Running out of memory keeps what was built and says why the rest is missing.
template <typename Build>
std::shared_ptr<const FormatPreview> buildGuarded(std::uint64_t generation, Build&& build) {
  const auto started = std::chrono::steady_clock::now();
  std::shared_ptr<FormatPreview> preview = makeSharedFormatPreview();
  preview->generation = generation;
  // Only std::bad_alloc is handled; another exception passes on to the caller, and the preview is
  // lost with it.
  try {
    build(*preview);
  } catch (const std::bad_alloc&) {
    preview->steps.push_back(PreviewStep{u"Preview", PreviewStepStatus::Error,
                                         u"the preview could not be built (out of memory)", u""});
  }
  // Taken after the handler, so a preview that was cut short carries its time too.
  preview->elapsedMicroseconds =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
  return preview;
}

}  // namespace

std::shared_ptr<const FormatPreview> buildFormatPreview(const FormatDefinition& definition,
                                                        const FormatSample& sample,
                                                        std::uint64_t generation) {
  return buildGuarded(generation,
                      [&](FormatPreview& preview) { PreviewBuilder(sample, preview).run(definition); });
}

std::shared_ptr<const FormatPreview> buildFormatPreviewFromText(std::string_view profileUtf8,
                                                                const FormatSample& sample,
                                                                std::uint64_t generation) {
  return buildGuarded(generation, [&](FormatPreview& preview) {
    // The reading's own messages (unknown members, bad JSON) count with the definition's.
    ParsedFormatText parsed = parseFormatDefinition(profileUtf8);
    // Moving parsed.compiled leaves parsed.diagnostics intact, and parsed lives until run has
    // returned.
    PreviewBuilder(sample, preview).run(std::move(parsed.compiled), parsed.diagnostics);
  });
}

bool FormatPreview::definitionValid() const {
  // Warnings leave a definition valid, while a missing compiled format makes it invalid even
  // without any message.
  return compiled != nullptr &&
         std::none_of(diagnostics.begin(), diagnostics.end(),
                      [](const FormatDiagnostic& d) { return d.severity == DiagnosticSeverity::Error; });
}

std::shared_ptr<FormatPreview> makeSharedFormatPreview() {
  return std::make_shared<FormatPreview>();
}

bool anyLineMatchesRecordStart(std::span<const std::u16string_view> lines, const CompiledFormat& format) {
  // Without a compiled pattern the answer is false and no line is searched.
  if (!format.recordStart.pattern) return false;
  return std::any_of(lines.begin(), lines.end(),
                     [&format](std::u16string_view line) { return lineStartsRecord(line, format); });
}

std::vector<std::u16string_view> splitAtLineFeeds(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t pos = 0;
  while (true) {
    const std::size_t end = text.find(u'\n', pos);
    if (end == std::u16string_view::npos) {
      // What follows the last line feed is a line even when it is empty, so the result has at
      // least one entry: an empty text gives one empty line, and "a\n" gives "a" and an empty
      // line. The preview relies on this when it takes lines_.front().
      lines.push_back(text.substr(pos));
      return lines;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
}

std::u16string lineRangeText(std::uint64_t first, std::uint64_t last) {
  return first == last ? format(u"line {}", first + 1) : format(u"lines {}-{}", first + 1, last + 1);
}

std::u16string recordRoleList(const ParsedRecord& record) {
  std::u16string list;
  for (const RoleCaption& entry : kRoleCaptions) {
    if (record.fieldByRole(entry.role) == nullptr) continue;
    if (!list.empty()) list += u", ";
    list += entry.caption;
  }
  return list;
}

std::u16string delimiterCaption(char16_t delimiter) {
  struct Caption {
    char16_t delimiter;
    std::u16string_view caption;
  };
  constexpr Caption kCaptions[] = {
      {u'\t', u"Tab"}, {u' ', u"Space"}, {u',', u"Comma (,)"}, {u';', u"Semicolon (;)"}, {u'|', u"Pipe (|)"},
  };
  for (const Caption& entry : kCaptions) {
    if (entry.delimiter == delimiter) return std::u16string(entry.caption);
  }
  // A delimiter outside the table is shown in quotes, as '^'. The view covers the one character of
  // the parameter, which lives until the string has been made.
  return format(u"'{}'", std::u16string_view(&delimiter, 1));
}

}  // namespace qv
