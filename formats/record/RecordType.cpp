/*
 * Evaluates one record against a compiled custom format and turns the outcome into a ParsedRecord.
 * The first line is split into columns or matched against the envelope pattern, the common fields
 * are read from those captures, a record type is chosen by predicate or pattern, and then the
 * fields of that type are read. These steps append to one RecordMatch, which later steps read
 * back, so their order is fixed. Captures end up positioned relative to the start of the record
 * text, which lets fillRecord hand out slices of it. Regex match settings are cached per thread.
 */
#include "formats/record/RecordType.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "core/base/Format.h"
#include "core/base/Narrow.h"
#include "core/regex/RegexMatch.h"
#include "core/text/display/DisplayText.h"
#include "formats/families/DelimitedSplitter.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

namespace {

// Match settings per compiled pattern and thread, so that a scan does not make match data per record.
constexpr std::size_t kCachedPatternSettings = 32;

// The weak pointer lets a pattern be freed while its settings are still cached; such an entry is
// reused for the next new pattern.
struct CachedSettings {
  std::weak_ptr<const RegexCode> code;
  RegexMatchSettings settings;
};

// Looks the pattern up by identity and creates settings on a miss; null when they cannot be
// created. The pointer leads into the thread's vector, so it holds only until the next call, which
// may erase or move entries.
RegexMatchSettings* settingsFor(const std::shared_ptr<const RegexCode>& code) {
  thread_local std::vector<CachedSettings> cache;
  for (auto& entry : cache) {
    // An expired entry locks to null and so cannot be taken for a new pattern that happens to be
    // allocated at the old address.
    if (entry.code.lock() == code) return &entry.settings;
  }
  auto made = RegexMatchSettings::create(*code);
  if (!made) return nullptr;
  auto expired =
      std::find_if(cache.begin(), cache.end(), [](const CachedSettings& e) { return e.code.expired(); });
  if (expired != cache.end()) {
    *expired = CachedSettings{code, std::move(*made)};
    return &expired->settings;
  }
  if (cache.size() == kCachedPatternSettings) cache.erase(cache.begin());
  cache.push_back(CachedSettings{code, std::move(*made)});
  return &cache.back().settings;
}

std::u16string_view firstLineText(std::u16string_view text) {
  std::u16string_view line = text.substr(0, text.find(u'\n'));
  if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
  return line;
}

std::u16string captureName(const PatternCompilation& pattern, std::size_t group) {
  if (group < pattern.groupNames.size() && !pattern.groupNames[group].empty())
    return pattern.groupNames[group];
  return format(u"#{}", group);
}

DelimiterSpec framingSeparators(const Framing& framing) {
  return {framing.delimiter, framing.quote, framing.escape, framing.header};
}

// Moves captures found in an input that starts `offset` units into the record text.
void shiftCaptures(std::vector<MatchCapture>& captures, MatchCapture& whole, std::uint32_t offset) {
  for (auto& capture : captures) {
    capture.begin += offset;
    capture.end += offset;
  }
  whole.begin += offset;
  whole.end += offset;
}

// What one record's evaluation shares between its steps.
class RecordMatcher {
 public:
  // Holds references to format, options and match and a view of the text, so all four must outlive
  // it; matchRecordType uses it as a temporary.
  RecordMatcher(const CompiledFormat& format, std::u16string_view text, const RecordMatchOptions& options,
                RecordMatch& match)
      : format_(format), d_(format.definition), options_(options), match_(match), text_(text) {}

  void run() {
    if (!format_.isUsable()) {
      match_.status = MatchOutcome::Unusable;
      match_.diagnostics = format_.diagnostics;
      return;
    }
    limitText();
    line_ = firstLineText(text_);
    if (!readCaptures()) {
      match_.status = MatchOutcome::EnvelopeMissed;
      return;
    }
    // Common fields come first, because the predicates and field patterns that choose the type
    // read their values.
    readCommonFields();
    chooseRecordType();
    if (match_.recordType) readTypeFields(*match_.recordType);
    match_.status = isPartial() ? MatchOutcome::Partial : MatchOutcome::Parsed;
  }

 private:
  void limitText() {
    if (text_.size() <= options_.maxCharacters) return;
    const std::u16string_view kept = cutToLength(text_, static_cast<std::size_t>(options_.maxCharacters));
    addFormatDiagnostic(
        match_.diagnostics, DiagnosticSeverity::Info, u"",
        format(u"The record has {} characters - evaluated on the first {}", text_.size(), kept.size()));
    text_ = kept;
  }

  // False when the envelope pattern does not match.
  bool readCaptures() {
    if (d_.framing.kind == FramingKind::Delimited) {
      // A set split_ also tells readCommonCapture to read columns instead of envelope captures.
      // The column names are copied, since ColumnRecord takes a pointer to the vector.
      split_ = &threadSplitBuffer();
      columnNames_.assign(options_.columnNames.begin(), options_.columnNames.end());
      splitDelimited(line_, framingSeparators(d_.framing), *split_);
      if (split_->unterminatedQuote) {
        addFormatDiagnostic(
            match_.diagnostics, DiagnosticSeverity::Info, u"framing.quote",
            u"A quoted field does not close on this line (quoted line breaks are not joined into one "
            u"record)");
      }
      for (std::size_t i = 0; i < split_->columns.size(); ++i) {
        const SplitColumn& column = split_->columns[i];
        // Columns past the known names, or with an empty one, are named by position from 1: a
        // third column without a name becomes #3.
        bool named = i < options_.columnNames.size() && !options_.columnNames[i].empty();
        match_.captures.push_back(MatchCapture{named ? options_.columnNames[i] : format(u"#{}", i + 1),
                                               column.innerBegin, column.innerEnd, true});
      }
      return true;
    }
    if (!format_.envelope.pattern) return true;
    // The line is the start of the record text, so positions found in it hold for the whole text
    // without shifting.
    if (!searchProfilePattern(format_.envelope, line_, &match_.captures, &envelopeMatch_, match_.diagnostics,
                              u"envelope.pattern")) {
      addFormatDiagnostic(match_.diagnostics, DiagnosticSeverity::Info, u"envelope.pattern",
                          u"The envelope pattern does not match this record");
      return false;
    }
    return true;
  }

  // Serves the common fields and also the fields of a type without an extract step, which read the
  // same captures; the flag tells the two apart.
  FieldValue readCommonCapture(const FieldDefinition& field, bool common) {
    if (split_) {
      ColumnRecord columns{line_, split_, &columnNames_, 0, &d_.severityMap, &match_.diagnostics};
      return extractColumnField(columns, field, common);
    }
    const MatchCapture* whole = format_.envelope.pattern ? &envelopeMatch_ : nullptr;
    return fieldValueFromCaptures(field, common, match_.captures, text_, whole, d_.severityMap,
                                  match_.diagnostics);
  }

  void readCommonFields() {
    for (const auto& field : d_.fields) match_.values.push_back(readCommonCapture(field, true));
    applyConditions(0, d_.fields, format_.fieldConditions);
  }

  // Marks the values from `first` on whose `when` is false over the values as they stand.
  void applyConditions(std::size_t first, const std::vector<FieldDefinition>& fields,
                       const std::vector<std::optional<FieldCondition>>& conditions) {
    // The verdicts are gathered before any value is marked. A value marked ConditionFalse counts
    // as absent to evaluateFieldCondition, so marking at once would make the result depend on the
    // order of the fields.
    std::vector<bool> failed(fields.size(), false);
    for (std::size_t i = 0; i < fields.size() && i < conditions.size(); ++i) {
      if (conditions[i] && !evaluateFieldCondition(*conditions[i], match_.values)) failed[i] = true;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!failed[i]) continue;
      FieldValue& value = match_.values[first + i];
      value.state = FieldState::ConditionFalse;
      value.note = u"condition false: " + fields[i].when;
    }
  }

  bool typeMatches(std::size_t index) {
    const RecordTypeDefinition& type = d_.recordTypes[index];
    const CompiledRecordType& compiled = format_.recordTypes[index];
    if (compiled.matchPredicate) {
      bool holds = evaluateFieldCondition(*compiled.matchPredicate, match_.values);
      match_.trace.push_back(
          {index, holds, (holds ? u"predicate true: " : u"predicate false: ") + type.match->predicate});
      return holds;
    }
    if (!type.match || !compiled.matchPattern.pattern) {
      match_.trace.push_back({index, false, u"no match"});
      return false;
    }
    const std::u16string& field = type.match->field;
    // Only the common fields have been read by now, so the pattern can run on the whole record or
    // on one of those, not on the type's own fields.
    auto input = patternInputText(text_, match_.values, field);
    if (!input) {
      match_.trace.push_back({index, false, format(u"no match: field \"{}\" was not extracted", field)});
      return false;
    }
    bool found = searchProfilePattern(compiled.matchPattern, *input, nullptr, nullptr, match_.diagnostics,
                                      type.match->path + u".pattern");
    std::u16string trace = !found                       ? std::u16string(u"no match")
                           : field == kWholeRecordField ? std::u16string(u"pattern matched")
                                                        : format(u"pattern matched in \"{}\"", field);
    match_.trace.push_back({index, found, std::move(trace)});
    return found;
  }

  void chooseRecordType() {
    std::size_t matched = 0;
    // The first match in typeOrder is kept. Without explain the loop ends there; with it the rest
    // are tried too, so the trace covers them and a second match raises the warning below.
    for (std::size_t index : format_.typeOrder) {
      if (!typeMatches(index)) continue;
      ++matched;
      if (!match_.recordType) match_.recordType = index;
      if (!options_.explain) break;
    }
    if (matched > 1) {
      const RecordTypeDefinition& chosen = d_.recordTypes[*match_.recordType];
      addFormatDiagnostic(match_.diagnostics, DiagnosticSeverity::Warning, u"recordTypes",
                          format(u"{} record types matched - \"{}\" (priority {}) is used", matched,
                                 chosen.id, chosen.priority));
    }
    if (match_.recordType) return;
    // The fallback comes in after every candidate in typeOrder has failed. Without one the type
    // stays unset, run skips the type fields, and the record can still count as parsed.
    if (format_.fallbackType) {
      match_.recordType = format_.fallbackType;
      match_.trace.push_back({*format_.fallbackType, true, u"fallback: no other record type matched"});
    } else if (!d_.recordTypes.empty()) {
      addFormatDiagnostic(match_.diagnostics, DiagnosticSeverity::Info, u"recordTypes",
                          u"No record type matched (and there is no fallback type)");
    }
  }

  void readTypeFields(std::size_t index) {
    const RecordTypeDefinition& type = d_.recordTypes[index];
    const CompiledRecordType& compiled = format_.recordTypes[index];
    std::size_t first = match_.values.size();
    if (type.extract) {
      std::vector<MatchCapture> captures;
      MatchCapture whole;
      bool found = false;
      if (auto input = patternInputText(text_, match_.values, type.extract->field);
          input && compiled.extractPattern.pattern) {
        found = searchProfilePattern(compiled.extractPattern, *input, &captures, &whole, match_.diagnostics,
                                     type.extract->path + u".pattern");
        // The input is a view into text_, so the pointer difference is its offset: for a field
        // starting at 10, a capture at 2 to 5 ends up at 12 to 15.
        if (found) shiftCaptures(captures, whole, u32(input->data() - text_.data()));
      }
      if (!found) {
        addFormatDiagnostic(match_.diagnostics, DiagnosticSeverity::Warning, type.extract->path + u".pattern",
                            format(u"The extract pattern of \"{}\" does not match this record", type.id));
      }
      for (const auto& field : type.fields) {
        // Each field gets a value even when the pattern failed, which keeps the values in step
        // with type.fields for applyConditions.
        FieldValue value = newExtractedField(field, false);
        if (found) {
          value = fieldValueFromCaptures(field, false, captures, text_, &whole, d_.severityMap,
                                         match_.diagnostics);
        } else {
          fieldMessageNotCaptured(match_.diagnostics, value, field);
        }
        match_.values.push_back(std::move(value));
      }
    } else {
      for (const auto& field : type.fields) match_.values.push_back(readCommonCapture(field, false));
    }
    applyConditions(first, type.fields, compiled.fieldConditions);
    // Overridden common fields go last: removing them shifts the positions that applyConditions
    // counts from first.
    for (const auto& field : type.fields) {
      if (field.override) removeOverriddenCommonFields(match_.values, field.id);
    }
  }

  bool isPartial() const {
    // A field switched off by its condition does not make the record partial; a failed capture or
    // conversion does.
    for (const auto& value : match_.values) {
      if (value.state == FieldState::NotCaptured || value.state == FieldState::ConversionFailed) return true;
    }
    for (const auto& diagnostic : match_.diagnostics) {
      if (diagnostic.severity == DiagnosticSeverity::Error || isLimitWarning(diagnostic)) return true;
    }
    return false;
  }

  const CompiledFormat& format_;
  const FormatDefinition& d_;
  const RecordMatchOptions& options_;
  RecordMatch& match_;
  std::u16string_view text_;
  std::u16string_view line_;
  SplitBuffer* split_ = nullptr;
  std::vector<std::u16string> columnNames_;
  MatchCapture envelopeMatch_;
};

ValueType recordValueType(const FieldValue& value) {
  if (value.state == FieldState::ConversionFailed) return ValueType::String;
  switch (value.type) {
    case FieldType::Integer:
      return ValueType::Integer;
    case FieldType::Decimal:
    case FieldType::DurationMs:
      return ValueType::Number;
    case FieldType::Boolean:
      return ValueType::Boolean;
    case FieldType::Timestamp:
      return ValueType::Time;
    default:
      return ValueType::String;
  }
}

}  // namespace

// Appends the numbered groups to groups and writes the whole match to wholeMatch, each if asked
// for. False covers a missing pattern, no match and an engine failure; of these only the failure
// adds a diagnostic.
bool searchProfilePattern(const PatternCompilation& pattern, std::u16string_view input,
                          std::vector<MatchCapture>* groups, MatchCapture* wholeMatch,
                          FormatDiagnostics& diagnostics, std::u16string_view path) {
  if (!pattern.pattern) return false;
  RegexMatchSettings* settings = settingsFor(pattern.pattern);
  auto found = settings ? settings->match(input, 0) : Result<bool>(makeError(ErrorKind::LimitExceeded, ""));
  if (!found) {
    const int failure = settings ? regexFailureCode(found.error()) : kRegexNoMemoryCode;
    const bool memory = failure == kRegexHeapLimitCode || failure == kRegexNoMemoryCode;
    addFormatDiagnostic(diagnostics, DiagnosticSeverity::Warning, std::u16string(path),
                        memory ? u"The pattern needed too much memory on this record"
                               : u"The pattern exceeded the regex engine's limits on this record");
    return false;
  }
  if (!*found) return false;
  if (wholeMatch) {
    const RegexSpan whole = settings->group(0).value_or(RegexSpan{});
    *wholeMatch = MatchCapture{u"", u32(whole.begin), u32(whole.end), true};
  }
  if (groups) {
    // groupNames counts group 0, the whole match: three entries mean groups 1 and 2, and an empty
    // list means none.
    std::size_t count = std::max<std::size_t>(pattern.groupNames.size(), 1);
    for (std::size_t group = 1; group < count; ++group) {
      const auto span = settings->group(static_cast<std::uint32_t>(group));
      // A group that took no part still gets an entry, at 0 to 0 and marked as unmatched, so group
      // n stays at position n - 1 of what this call appends.
      MatchCapture capture{captureName(pattern, group), 0, 0, span.has_value()};
      if (span) {
        capture.begin = u32(span->begin);
        capture.end = u32(span->end);
      }
      groups->push_back(std::move(capture));
    }
  }
  return true;
}

// Gives the text a pattern should run on: the record or the slice of the first usable field with
// that id, nothing when there is none. The result is a slice of the given text, which
// readTypeFields needs for its offset.
std::optional<std::u16string_view> patternInputText(std::u16string_view text,
                                                    const std::vector<FieldValue>& values,
                                                    std::u16string_view fieldName) {
  if (fieldName == kWholeRecordField) return text;
  for (const auto& value : values) {
    if (value.id != fieldName || !value.hasRange) continue;
    if (value.state != FieldState::Extracted && value.state != FieldState::ConversionFailed) continue;
    std::size_t begin = std::min<std::size_t>(value.begin, text.size());
    // Clamped to the text: with 12 units, 8 to 20 becomes 8 to 12 and 15 to 20 becomes empty.
    std::size_t end = std::clamp<std::size_t>(value.end, begin, text.size());
    return text.substr(begin, end - begin);
  }
  return std::nullopt;
}

bool evaluateFieldCondition(const FieldCondition& condition, const std::vector<FieldValue>& values) {
  ConditionSubject subject;
  for (const auto& value : values) {
    if (value.id != condition.field) continue;
    if (value.state != FieldState::Extracted && value.state != FieldState::ConversionFailed) continue;
    subject.present = true;
    subject.value = value.raw;
    // A severity's number is held back, so the condition sees its raw text and its meaning only.
    if (value.hasNumber && value.role != SemanticRole::Severity) subject.number = value.number;
    subject.meaning = value.meaning;
    break;
  }
  return fieldConditionHolds(condition, subject, true);
}

RecordMatch matchRecordType(const CompiledFormat& format, std::u16string_view text,
                            const RecordMatchOptions& options) {
  auto started = std::chrono::steady_clock::now();
  RecordMatch match;
  RecordMatcher(format, text, options, match).run();
  auto elapsed = std::chrono::steady_clock::now() - started;
  match.elapsedMicroseconds =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
  return match;
}

// Needs the same text that was matched, since the ranges index it, and that text has to live as
// long as the fields, which may point into it. A partial match leaves parsed false, but its fields
// are still filled in.
void fillRecord(const CompiledFormat& format, const RecordMatch& match, std::u16string_view text,
                ParsedRecord& record) {
  FormatKind kind = record.kind;
  record.clear();
  record.kind = kind;
  record.parsed = match.status == MatchOutcome::Parsed;
  for (const auto& diagnostic : match.diagnostics) {
    if (diagnostic.severity != DiagnosticSeverity::Info) {
      record.message = diagnostic.message;
      break;
    }
  }
  for (const auto& value : match.values) {
    if (value.state != FieldState::Extracted && value.state != FieldState::ConversionFailed) continue;
    RecordField field;
    field.name = record.keep(value.id);
    bool inText = value.hasRange && value.begin <= value.end && value.end <= text.size();
    std::u16string_view slice =
        inText ? text.substr(value.begin, value.end - value.begin) : std::u16string_view();
    // An unescaped column differs from its slice: the record shows the column's text.
    field.value = inText && slice == value.raw ? slice : record.keep(value.raw);
    // Set for a copied value too, so the range still covers the column as written: a slice a""b
    // whose raw value is a"b keeps its four units.
    if (inText) {
      field.valueBegin = value.begin;
      field.valueEnd = value.end;
    }
    field.type = recordValueType(value);
    field.role = value.role;
    field.number = value.number;
    field.hasNumber = value.hasNumber;
    if (!value.meaning.empty()) field.note = record.keep(value.meaning);
    record.fields.push_back(field);
  }
  // The chosen type is shown as one more field, without a role or a range, since its id comes from
  // the format and not from the text.
  if (match.recordType && *match.recordType < format.definition.recordTypes.size()) {
    RecordField field;
    field.name = u"recordType";
    field.value = record.keep(format.definition.recordTypes[*match.recordType].id);
    record.fields.push_back(field);
  }
}

// Returns true for a full parse alone; after a partial one the result is false while the record
// holds the fields that were read.
bool parseWithCustomFormat(const CompiledFormat& format, std::span<const std::u16string> columnNames,
                           std::u16string_view text, ParsedRecord& record) {
  RecordMatchOptions options;
  options.columnNames = columnNames;
  fillRecord(format, matchRecordType(format, text, options), text, record);
  return record.parsed;
}

}  // namespace qv
