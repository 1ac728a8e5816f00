/*
 * Wraps the engines' parsers and validators in small functions and gathers them in one
 * SettingsCodecs table, which is then installed for the settings reader. The JSON checks convert
 * UTF-8 to UTF-16 before parsing. Text that does not parse yields no value, false or, for metrics,
 * a refusal with its reason.
 */
#include "cli/start/EngineSettingChecks.h"

#include <algorithm>

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "documents/favourites/FavoriteFormats.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "mcp/naming/McpDisplayName.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "search/checks/DefinitionChecks.h"
#include "search/definitionjson/SearchDefinitionJson.h"
#include "series/patterns/NamePattern.h"

namespace qv::app {
namespace {

// The result is the parsed pattern's own text, not the input passed through.
std::optional<std::u16string> canonicalPattern(std::u16string_view text) {
  const std::optional<NamePattern> pattern = parseNamePattern(text);
  if (!pattern) return std::nullopt;
  return pattern->text();
}

bool isUsableSearchDefinition(std::string_view json) {
  const auto definition = parseSearchDefinition(utf8ToUtf16(json));
  // validateDefinition yields a value when it finds a problem, hence the negation; the parse is
  // tested first because a failed one must not be dereferenced.
  return definition && !validateDefinition(*definition);
}

bool hasSessionSource(std::string_view json) {
  const auto definition = parseSearchDefinition(utf8ToUtf16(json));
  if (!definition) return false;
  // One session source among several is enough; an empty list gives false.
  return std::any_of(definition->sources.begin(), definition->sources.end(),
                     [](const SearchSource& source) { return source.kind == SourceKind::session; });
}

Checked<void> checkMetricDefinition(std::string_view json) {
  const JsonParseResult parsed = parseJson(utf8ToUtf16(json), kDefaultJsonLimits);
  if (!parsed.node) return Refusal(parsed.error);
  const auto definition = parseMetricDefinition(*parsed.node);
  if (definition) return {};
  // A refusal from here always has words, even when the definition parser gave none.
  if (definition.problem().empty()) return Refusal(u"the text is not a metric definition");
  return Refusal(definition.problem());
}

}  // namespace

SettingsCodecs engineSettingsCodecs() {
  SettingsCodecs codecs;
  for (const BuiltinFormat& format : builtinFormats())
    codecs.builtinFormatKeys.push_back(utf16ToUtf8(format.key));
  codecs.canonicalFormatId = canonicalFavoriteFormatId;
  codecs.canonicalNamePattern = canonicalPattern;
  codecs.isUsableSearchDefinition = isUsableSearchDefinition;
  codecs.hasSessionSource = hasSessionSource;
  codecs.checkMetricDefinition = checkMetricDefinition;
  mcp::addDisplayNameCheck(codecs);
  return codecs;
}

void installEngineSettingChecks() {
  installSettingsCodecs(engineSettingsCodecs());
}

}  // namespace qv::app
