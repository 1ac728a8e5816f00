/*
 * Rewrites the JSON search definition of a client into the form the search's own parser reads,
 * then parses it. The rewriter walks the given tree once and writes a new text as it goes, so each
 * member is copied, replaced or dropped at the moment it is met. The place of a value, handed down
 * through the recursion, decides whether a path is checked or a time text converted. A refusal
 * stops the walk at once, and the half-written text is then never parsed. The thread's
 * source-ids-only flag separates a definition about to run from one to be saved.
 */
#include "mcp/tools/search/DefinitionArgument.h"
#include "mcp/tools/records/FollowedSource.h"

#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "mcp/args/ToolArguments.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/blocks/MetricBlocks.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "mcp/tools/search/SearchArguments.h"
#include "mcp/tools/search/SearchScope.h"
#include "mcp/tools/search/SourceIdsOnly.h"
#include "search/definitionjson/SearchDefinitionJson.h"

namespace qv::mcp::detail {

namespace {

// Written only where the definition has no "schemaVersion" of its own; a given one is copied as it
// stands.
constexpr std::int64_t kDefaultSchemaVersion = 4;

// Where the member being copied lies: what decides how its value is rewritten.
enum class Place : std::uint8_t { plain, sources, source, time };

// Searches depth first through objects and arrays alike, so {"predicate":{"all":[{"regex":"a"}]}}
// is found to have "regex" three levels down.
bool hasMemberNamed(const JsonNode& node, std::u16string_view name) {
  for (const JsonNode& child : node.children) {
    if (child.hasKey && child.key == name) return true;
    if (hasMemberNamed(child, name)) return true;
  }
  return false;
}

// One object serves one definition: writeTop() first, then text() once if it returned true. It
// keeps references to the environment and the outcome, so both must outlive it, and it reads the
// thread's flag once, at construction.
class DefinitionRewriter {
 public:
  DefinitionRewriter(const InvestigationEnvironment& environment, Workspace* workspace, ToolOutcome& outcome)
      : environment_(environment), workspace_(workspace), toRun_(sourceIdsOnly()), outcome_(outcome) {}

  // The short form is checked before anything is written. Defaults come next, each only where its
  // member is absent, so that no key is written twice.
  bool writeTop(const JsonNode& root) {
    const Shorthand shorthand = shorthandOf(root);
    if (!shorthand.valid) return false;
    out_.beginObject();
    if (!JsonNode::find(&root, u"schemaVersion")) out_.intMember("schemaVersion", kDefaultSchemaVersion);
    // A short-form pattern has no member named "regex" in the given tree, only "mode":"regex", so
    // it is asked for separately.
    if (!JsonNode::find(&root, u"regexDialect") && (hasMemberNamed(root, u"regex") || shorthand.regex))
      out_.textMember("regexDialect", "varnek-regex-1");
    // Without sources a definition searches what the window has open.
    if (!JsonNode::find(&root, u"sources"))
      out_.key("sources").beginArray().beginObject().textMember("kind", "open").endObject().endArray();
    const JsonNode* predicate = JsonNode::find(&root, u"predicate");
    for (const JsonNode& member : root.children) {
      // These keys are not copied: their content goes into the predicate as conditions.
      if (isShorthandMember(member.key)) continue;
      out_.key(utf16ToUtf8(member.key));
      if (member.key == u"predicate") {
        if (!writePredicate(member, shorthand)) return false;
        continue;
      }
      if (!writeValue(member, placeOfMember(member, Place::plain))) return false;
    }
    // With no predicate given, the short form alone makes the group: {"query":"x"} ends as
    // "predicate":{"all":[{"text":"x"}]}. With no short form either, the group is written empty.
    if (!predicate) {
      out_.key("predicate").beginObject().key("all").beginArray();
      if (!writeShorthand(shorthand)) return false;
      out_.endArray().endObject();
    }
    out_.endObject();
    return true;
  }

  // Moves the buffer out, so a second call would not give the text again.
  std::string text() { return std::move(out_.text); }

 private:
  // The short form the tools' schema offers beside the full predicate: "query" with its "mode" and
  // "caseSensitive", and a time range "from" / "to"; each becomes one condition of the predicate's group.
  struct Shorthand {
    bool valid = true;
    const JsonNode* query = nullptr;
    bool regex = false;
    bool matchCase = false;
    const JsonNode* from = nullptr;
    const JsonNode* to = nullptr;
  };

  static bool isShorthandMember(std::u16string_view key) {
    return key == u"query" || key == u"mode" || key == u"caseSensitive" || key == u"from" || key == u"to";
  }

  // Checks kinds and combinations only. The texts of "from" and "to" are parsed later, in
  // writeTime(), which can still refuse them.
  Shorthand shorthandOf(const JsonNode& root) {
    Shorthand shorthand;
    const auto refuse = [&](std::u16string message) {
      outcome_ = makeToolError(ToolErrorCategory::InvalidArguments, std::move(message));
      shorthand.valid = false;
      return shorthand;
    };
    shorthand.query = JsonNode::find(&root, u"query");
    const JsonNode* mode = JsonNode::find(&root, u"mode");
    const JsonNode* matchCase = JsonNode::find(&root, u"caseSensitive");
    if (shorthand.query && (shorthand.query->kind != JsonKind::String || shorthand.query->text.empty()))
      return refuse(
          u"\"query\" is the text (or, with \"mode\":\"regex\", the pattern) to find: a non-empty string.");
    if ((mode || matchCase) && !shorthand.query)
      return refuse(u"\"mode\" and \"caseSensitive\" describe a \"query\": give it too.");
    if (mode) {
      if (mode->kind != JsonKind::String || (mode->text != u"text" && mode->text != u"regex"))
        return refuse(u"\"mode\": one of text regex");
      shorthand.regex = mode->text == u"regex";
    }
    if (matchCase) {
      if (matchCase->kind != JsonKind::Boolean) return refuse(u"\"caseSensitive\" is true or false.");
      shorthand.matchCase = matchCase->text == u"true";
    }
    shorthand.from = JsonNode::find(&root, u"from");
    shorthand.to = JsonNode::find(&root, u"to");
    for (const JsonNode* time : {shorthand.from, shorthand.to}) {
      if (time && time->kind != JsonKind::String)
        return refuse(u"\"from\" and \"to\" are dates and times such as \"2026-10-06T04:49:10\".");
    }
    return shorthand;
  }

  // Writes into an array the caller has opened: nothing, one condition or two. A "query" of "err"
  // with "caseSensitive" true and a "from" gives {"text":"err","case":true} and
  // {"time":{"from":ticks}}.
  bool writeShorthand(const Shorthand& shorthand) {
    if (shorthand.query) {
      out_.beginObject().key(shorthand.regex ? "regex" : "text").string(shorthand.query->text);
      if (shorthand.matchCase) out_.boolMember("case", true);
      out_.endObject();
    }
    if (shorthand.from || shorthand.to) {
      out_.beginObject().key("time").beginObject();
      for (const JsonNode* time : {shorthand.from, shorthand.to}) {
        if (!time) continue;
        out_.key(utf16ToUtf8(time->key));
        if (!writeTime(*time)) return false;
      }
      out_.endObject().endObject();
    }
    return true;
  }

  // A lone condition becomes a group; the short form's conditions join the given predicate.
  bool writePredicate(const JsonNode& member, const Shorthand& shorthand) {
    // An object with "all" or "any" is already a group and is copied unwrapped when the short form
    // adds nothing.
    const bool group = member.kind == JsonKind::Object &&
                       (JsonNode::find(&member, u"all") || JsonNode::find(&member, u"any"));
    const bool extra = shorthand.query || shorthand.from || shorthand.to;
    if (group && !extra) return writeValue(member, Place::plain);
    // A given group is nested whole, not merged: {"any":[A,B]} with the query "x" becomes
    // {"all":[{"text":"x"},{"any":[A,B]}]}. Adding the query to the "any" list would widen the
    // search instead of narrowing it.
    out_.beginObject().key("all").beginArray();
    if (!writeShorthand(shorthand)) return false;
    if (!writeValue(member, Place::plain)) return false;
    out_.endArray().endObject();
    return true;
  }

  // "time" holds for everything below it, so a "from" nested deeper is still converted; other
  // places end at the next member.
  static Place placeOfMember(const JsonNode& member, Place inside) {
    if (member.key == u"sources") return Place::sources;
    if (member.key == u"time") return Place::time;
    return inside == Place::time ? Place::time : Place::plain;
  }

  bool writeValue(const JsonNode& node, Place place) {
    switch (node.kind) {
      case JsonKind::Object:
        // An array passes its place on to its items, so each object in the "sources" array arrives
        // here and is treated as one source.
        return writeObject(node, place == Place::sources ? Place::source : place);
      case JsonKind::Array:
        out_.beginArray();
        for (const JsonNode& item : node.children) {
          if (!writeValue(item, place)) return false;
        }
        out_.endArray();
        return true;
      case JsonKind::String:
        out_.string(node.text);
        return true;
      case JsonKind::Number:
        // The digits are copied as text, so a large tick count loses nothing through a
        // floating-point value.
        out_.raw(utf16ToUtf8(node.text));
        return true;
      case JsonKind::Boolean:
        out_.boolValue(node.text == u"true");
        return true;
      case JsonKind::Null:
        out_.null();
        return true;
    }
    return true;
  }

  bool writeObject(const JsonNode& node, Place place) {
    // Read before the loop, because "path" may stand before "kind" in the object and its treatment
    // depends on the kind.
    const std::u16string kind =
        place == Place::source ? JsonNode::textOf(JsonNode::find(&node, u"kind")) : u"";
    out_.beginObject();
    std::u16string savedSourceId;
    for (const JsonNode& member : node.children) {
      out_.key(utf16ToUtf8(member.key));
      if (place == Place::source && kind == u"metric" && member.key == u"metric") {
        out_.raw(utf16ToUtf8(metricDefinitionJson(member)));
        continue;
      }
      if (place == Place::source && member.key == u"path" && member.kind == JsonKind::String) {
        if (!writeSourcePath(kind, member.text)) return false;
        // Only noted here: whether a "series" may be added depends on the whole object, and it is
        // written after its last member.
        if (!toRun_ && kind == u"source" && member.text.starts_with(u"src-")) savedSourceId = member.text;
        continue;
      }
      // Only texts are converted; a number given as "from" or "to" falls through and is copied
      // unchanged.
      if (place == Place::time && (member.key == u"from" || member.key == u"to") &&
          member.kind == JsonKind::String) {
        if (!writeTime(member)) return false;
        continue;
      }
      if (!writeValue(member, placeOfMember(member, place == Place::time ? Place::time : Place::plain)))
        return false;
    }
    // A "series" the client gave wins; adding another would repeat the key.
    if (!savedSourceId.empty() && !hasSeriesMember(node)) writeSeriesOfSource(savedSourceId);
    out_.endObject();
    return true;
  }

  // A saved search of a tab that follows a dated series searches the series' newest file when it runs,
  // not the file the tab showed when it was saved.
  void writeSeriesOfSource(std::u16string_view sourceId) {
    // Whatever is lacking on the way, the definition is still written, just without "series"; the
    // lookup's error is dropped for that reason.
    if (!environment_.seriesInfo || !workspace_) return;
    ToolError ignored;
    const std::optional<std::uint32_t> documentId =
        findReadableSource(environment_, *workspace_, sourceId, ignored);
    if (!documentId) return;
    const std::optional<InvestigationEnvironment::SeriesInfo> series = environment_.seriesInfo(*documentId);
    // A source pinned to one generation is left out, since its tab does not move on to the newest
    // file.
    if (!series || (series->state != u"following" && series->state != u"switching") ||
        series->pinnedGeneration || series->pattern.empty())
      return;
    out_.key("series").string(series->pattern);
  }

  // A "src-" path is checked for the kinds "source" and "history" in either mode; any other path
  // only for "source" in a definition to run. A folder's "/logs" is therefore copied as given.
  // After a check, the text that checkSearchScope() returned is written, not the client's.
  bool writeSourcePath(std::u16string_view kind, const std::u16string& path) {
    const bool checked = (kind == u"history" && path.starts_with(u"src-")) ||
                         (kind == u"source" && (toRun_ || path.starts_with(u"src-")));
    if (!checked) {
      out_.string(path);
      return true;
    }
    const auto open = checkSearchScope(path, environment_, workspace_, outcome_);
    if (!open) return false;
    out_.string(*open);
    return true;
  }

  bool writeTime(const JsonNode& member) {
    const std::optional<ParsedDateTime> parsed = parseDateTimeText(member.text);
    if (!parsed) {
      outcome_ = makeToolError(
          ToolErrorCategory::InvalidArguments,
          u"A time condition's \"" + member.key +
              u"\" is a date and time such as \"2026-10-06T04:49:10\" (wall clock) or with \"Z\" / an offset "
              u"(an instant).");
      return false;
    }
    std::int64_t ticks = parsed->ticks;
    // An instant is shifted to local time, while a wall-clock text is taken as it is:
    // "2026-10-06T04:49:10Z" on a machine two hours ahead of UTC becomes the ticks of 06:49:10. If
    // the shift fails, the unshifted ticks are used.
    if (parsed->utc) ticks = fileTimeToLocal(parsed->ticks).value_or(parsed->ticks);
    out_.intValue(ticks);
    return true;
  }

  const InvestigationEnvironment& environment_;
  Workspace* workspace_;
  bool toRun_;  // a path that is no source id must name an open source
  ToolOutcome& outcome_;
  JsonOut out_;
};

}  // namespace

// On nullopt the outcome carries the error to answer with. Source masks are looked for in the
// client's own tree, before any rewriting.
std::optional<SearchDefinition> readDefinitionArgument(const JsonNode& node,
                                                       const InvestigationEnvironment& environment,
                                                       Workspace* workspace, ToolOutcome& outcome) {
  if (node.kind != JsonKind::Object) {
    outcome = makeToolError(ToolErrorCategory::InvalidArguments,
                            u"\"definition\" is a search definition object: "
                            u"{\"sources\":[{\"kind\":\"open\"}],\"predicate\":{...}}.");
    return std::nullopt;
  }
  if (argumentsHaveSourceMasks(node, outcome)) return std::nullopt;
  DefinitionRewriter rewriter(environment, workspace, outcome);
  if (!rewriter.writeTop(node)) return std::nullopt;
  Checked<SearchDefinition> parsed = parseSearchDefinition(utf8ToUtf16(rewriter.text()));
  if (!parsed) {
    outcome = makeToolError(ToolErrorCategory::InvalidArguments,
                            u"The search definition is not valid: " + parsed.problem());
    return std::nullopt;
  }
  return std::move(*parsed);
}

// Looks at direct members only and ignores the value, so "series":null counts as given too.
bool hasSeriesMember(const JsonNode& object) {
  for (const JsonNode& member : object.children) {
    if (member.key == u"series") return true;
  }
  return false;
}

}  // namespace qv::mcp::detail
