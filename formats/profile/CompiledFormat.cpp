/*
 * Turns a definition into compiled patterns, parsed conditions and an ordered list of record
 * types, collecting problems as diagnostics instead of stopping at the first. checkFormatProfile
 * drives the work: validation, then the profile-wide patterns, the common fields and each record
 * type in turn. The envelope must be compiled before any field is checked, because fields outside
 * an extract may read its groups. The helpers add to the diagnostics of the CompiledFormat being
 * built, which is shared as const once complete.
 */
#include "formats/profile/CompiledFormat.h"

#include <algorithm>

#include "core/base/Format.h"
#include "formats/profile/FormatValidation.h"
#include "formats/regex/RegexDialectCheck.h"

namespace qv {

namespace {

constexpr std::u16string_view kEnvelopeLabel = u"envelope";
constexpr std::u16string_view kExtractLabel = u"record type's extract";

// Group number 0 is a real choice, the whole match; a negative number means that none was given.
bool namesAGroup(const FieldDefinition& field) {
  return !field.groupName.empty() || field.groupNumber >= 0;
}

std::u16string groupText(const FieldDefinition& field) {
  return field.groupNumber >= 0 ? format(u"{}", field.groupNumber) : field.groupName;
}

// Serves the error text only. Names "", "time", "", "level" give "time, level"; entry 0 is the
// whole match and is passed over.
std::u16string namedGroupsText(const PatternCompilation& compilation) {
  std::u16string text;
  for (std::size_t i = 1; i < compilation.groupNames.size(); ++i) {
    const std::u16string& name = compilation.groupNames[i];
    if (name.empty()) continue;
    if (!text.empty()) text += u", ";
    text += name;
  }
  return text.empty() ? std::u16string(u"none") : text;
}

// `present` tells a pattern the definition lacks, which is an error for a field that reads a
// group, from one that is there but did not compile. A field that names no group passes.
void checkFieldGroup(FormatDiagnostics& diagnostics, const FieldDefinition& field,
                     const PatternCompilation& compilation, bool present, std::u16string_view label) {
  if (!namesAGroup(field)) return;
  if (!present) {
    addFormatDiagnostic(diagnostics, DiagnosticSeverity::Error, field.path + u".group",
                        format(u"Field \"{}\" reads a group, but there is no {} pattern", field.id, label));
    return;
  }
  if (!compilation.pattern) return;  // its compile error is listed already
  if (compilation.groupIndex(field.groupName, field.groupNumber)) return;
  addFormatDiagnostic(
      diagnostics, DiagnosticSeverity::Error, field.path + u".group",
      format(u"Field \"{}\" reads group \"{}\", which the {} pattern does not define (it defines: {})",
             field.id, groupText(field), label, namedGroupsText(compilation)));
}

// A number needs no header, and it wins over a name given beside it. Under HeaderMode::None,
// column 3 passes and column "level" by name alone is an error.
void checkColumnByName(FormatDiagnostics& diagnostics, const FieldDefinition& field, HeaderMode header) {
  if (field.groupName.empty() || field.groupNumber >= 0 || header != HeaderMode::None) return;
  addFormatDiagnostic(
      diagnostics, DiagnosticSeverity::Error, field.path + u".group",
      format(u"Field \"{}\" reads column \"{}\" by name, but the profile declares no header line "
             u"(\"header\": true) - use the column's number (1 = the first)",
             field.id, field.groupName));
}

std::optional<FieldCondition> conditionOf(const std::u16string& when) {
  return when.empty() ? std::nullopt : parseFieldCondition(when);
}

// An empty pattern is no error: the result then has no pattern, no group names and no message.
PatternCompilation compileIfSet(const std::u16string& pattern, std::u16string_view path,
                                FormatDiagnostics& diagnostics) {
  return pattern.empty() ? PatternCompilation{} : compilePatternChecked(pattern, path, diagnostics);
}

// A field outside an extract reads a column (delimited framing) or an envelope group.
void checkCommonRead(CompiledFormat& compiled, const FieldDefinition& field) {
  const FormatDefinition& d = compiled.definition;
  if (d.framing.kind == FramingKind::Delimited) {
    checkColumnByName(compiled.diagnostics, field, d.framing.header);
  } else {
    checkFieldGroup(compiled.diagnostics, field, compiled.envelope, !d.envelope.empty(), kEnvelopeLabel);
  }
}

// With an extract, the type's own fields read that pattern's groups; without one, they read
// columns or envelope groups just as common fields do. Diagnostics go straight into `compiled`,
// while the rest is returned for the caller to append.
CompiledRecordType compileRecordType(CompiledFormat& compiled, const RecordTypeDefinition& type) {
  CompiledRecordType result;
  if (type.match) {
    result.matchPattern =
        compileIfSet(type.match->pattern, type.match->path + u".pattern", compiled.diagnostics);
    result.matchPredicate = conditionOf(type.match->predicate);
  }
  bool hasExtract = type.extract.has_value();
  if (hasExtract) {
    result.extractPattern =
        compileIfSet(type.extract->pattern, type.extract->path + u".pattern", compiled.diagnostics);
  }
  for (const auto& field : type.fields) {
    if (hasExtract) {
      // An extract without a pattern is reported by the validation; its fields are not checked.
      if (!type.extract->pattern.empty()) {
        checkFieldGroup(compiled.diagnostics, field, result.extractPattern, true, kExtractLabel);
      }
    } else {
      checkCommonRead(compiled, field);
    }
    // Pushed even for a field without a condition or with a bad group, so that entry i stays with
    // field i.
    result.fieldConditions.push_back(conditionOf(field.when));
  }
  return result;
}

}  // namespace

// With names "", "time", "level", number 2 gives 2, number 3 gives none, and the name "level" with
// number -1 gives 2.
std::optional<std::size_t> PatternCompilation::groupIndex(std::u16string_view groupName,
                                                          std::int32_t groupNumber) const {
  if (groupNumber >= 0) {
    auto index = static_cast<std::size_t>(groupNumber);
    return index < groupNames.size() ? std::optional<std::size_t>(index) : std::nullopt;
  }
  // An empty name would match the first unnamed group; checkFieldGroup returns before this for
  // fields that name none.
  for (std::size_t i = 1; i < groupNames.size(); ++i) {
    if (groupNames[i] == groupName) return i;
  }
  return std::nullopt;
}

bool CompiledFormat::isUsable() const {
  return !hasErrorDiagnostic(diagnostics);
}

std::shared_ptr<CompiledFormat> makeSharedCompiledFormat() {
  return std::make_shared<CompiledFormat>();
}

PatternCompilation compilePatternChecked(std::u16string_view pattern, std::u16string_view path,
                                         FormatDiagnostics& diagnostics) {
  CheckedPattern checked = checkRegexDialect(pattern);
  PatternCompilation compilation;
  if (!checked.regex) {
    compilation.message = checked.error;
    compilation.position = checked.position;
    diagnostics.push_back(
        FormatDiagnostic{DiagnosticSeverity::Error, std::u16string(path), checked.error, checked.position});
    return compilation;
  }
  compilation.pattern = std::move(checked.regex);
  compilation.groupNames.reserve(checked.groupNames.size() + 1);
  // The checker's names begin at group 1, so an empty entry for group 0 goes first: "a", "b"
  // become "", "a", "b", and an index equals its group number.
  compilation.groupNames.emplace_back();
  for (auto& name : checked.groupNames) compilation.groupNames.push_back(std::move(name));
  return compilation;
}

std::shared_ptr<const CompiledFormat> checkFormatProfile(FormatDefinition definition) {
  std::shared_ptr<CompiledFormat> compiled = makeSharedCompiledFormat();
  compiled->definition = std::move(definition);
  // Refers to the stored definition, since the parameter has been moved from.
  const FormatDefinition& d = compiled->definition;
  // This assignment replaces the whole list, so it must come before any step that adds
  // diagnostics.
  compiled->diagnostics = validateFormatDefinition(d);

  compiled->envelope = compileIfSet(d.envelope, u"envelope.pattern", compiled->diagnostics);
  compiled->recordStart = compileIfSet(d.framing.recordStart, u"framing.recordStart", compiled->diagnostics);
  compiled->continuation =
      compileIfSet(d.framing.continuation, u"framing.continuation", compiled->diagnostics);
  compiled->content = compileIfSet(d.fileMatch.content, u"fileMatch.content", compiled->diagnostics);

  for (const auto& field : d.fields) {
    checkCommonRead(*compiled, field);
    compiled->fieldConditions.push_back(conditionOf(field.when));
  }

  for (std::size_t i = 0; i < d.recordTypes.size(); ++i) {
    const RecordTypeDefinition& type = d.recordTypes[i];
    compiled->recordTypes.push_back(compileRecordType(*compiled, type));
    // The first fallback type wins. A later one enters neither `typeOrder` nor `fallbackType`, but
    // is still compiled, so that `recordTypes` keeps the definition's indices.
    if (!type.fallback) {
      compiled->typeOrder.push_back(i);
    } else if (!compiled->fallbackType) {
      compiled->fallbackType = i;
    }
  }
  // Priorities 5, 10, 5 give the order 1, 0, 2: the stable sort leaves equal priorities in profile
  // order.
  std::stable_sort(compiled->typeOrder.begin(), compiled->typeOrder.end(), [&](std::size_t a, std::size_t b) {
    return d.recordTypes[a].priority > d.recordTypes[b].priority;
  });
  return compiled;
}

}  // namespace qv
