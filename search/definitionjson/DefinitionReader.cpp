/*
 * Turns a parsed JSON tree into a SearchDefinition and gives up on the whole definition at a
 * fault. read() settles the version first, because the source and condition readers test
 * schemaVersion, then takes the sources, the predicate and, outside the legacy form, the sequence
 * and the regex dialect. Conditions pass through parseConditionId() and parsePredicateNode(),
 * which recurse through readGroup(); sequence steps use the same path. The methods share faults,
 * where messages are noted, and nodeCount and nodeLimit, which must be set before a condition tree
 * is parsed.
 */
#include "search/definitionjson/DefinitionReader.h"

#include <cmath>
#include <vector>

#include "core/base/Format.h"
#include "core/json/JsonMembers.h"
#include "core/settings/SettingValues.h"
#include "core/time/TimeValue.h"
#include "formats/extraction/FieldExtractionJson.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "search/definition/ConditionIds.h"
#include "search/definitionjson/DefinitionNames.h"

namespace qv {

namespace {

// 400 × 86,400 seconds. The error text in readTimeCondition() spells out the 400 days, so the two
// change together.
constexpr std::int64_t kMaxLastSeconds = 34'560'000;  // 400 days
// One hour, the shared upper bound for "windowMs" and "forMs" of a metric condition.
constexpr std::int64_t kMaxMetricMs = 3'600'000;
// 24 hours, the upper bound for either end of a step's window, applied in milliseconds before the
// conversion to ticks.
constexpr std::int64_t kMaxStepDelayMs = 86'400'000;
// Indexes count from 0, so 0 to 15 are accepted, while error messages number sources from 1: index
// 0 is "source 1".
constexpr std::int64_t kMaxSourceIndex = 15;
constexpr std::size_t kMaxCorrelationMappings = 8;

// The order must match the values of PredicateKind: parsePredicateNode() casts the position found
// here to that enumeration, and the group and text readers index this array with the kind to get
// the member name back. With u"text" at position 2, PredicateKind::text has to be 2.
constexpr std::u16string_view kNodeKinds[] = {u"all",  u"any",    u"text",   u"regex", u"field",
                                              u"time", u"source", u"metric", u"number"};

// Neither "sequence" nor "regexDialect" belongs to the legacy form, which is why read() returns
// before looking for them.
constexpr std::u16string_view kLegacyRoot[] = {u"v", u"sources", u"predicate"};
constexpr std::u16string_view kModernRoot[] = {u"schemaVersion", u"regexDialect", u"sources", u"predicate",
                                               u"sequence"};
constexpr std::u16string_view kOpenMembers[] = {u"kind", u"formats"};
constexpr std::u16string_view kSourceMembers[] = {u"kind", u"path", u"formats", u"series"};
// Lists the members that need schemaVersion 3 as well, so that an older definition using them gets
// the version message from readSourceKind() and not one about an unlisted member.
constexpr std::u16string_view kFolderMembers[] = {
    u"kind",    u"path",       u"recursive", u"include",        u"exclude",
    u"formats", u"compressed", u"archives",  u"nestedArchives", u"entryInclude"};
constexpr std::u16string_view kHistoryMembers[] = {u"kind", u"path", u"series", u"formats"};
constexpr std::u16string_view kArchiveMembers[] = {u"kind",    u"path",    u"entry",
                                                   u"include", u"exclude", u"formats"};
constexpr std::u16string_view kSessionMembers[] = {u"kind", u"session"};
constexpr std::u16string_view kMetricMembers[] = {u"kind", u"metric"};

// "case" sits inside the value object here; only the legacy text form has it beside "field".
constexpr std::u16string_view kFieldValueMembers[] = {u"name", u"op", u"value", u"case"};
constexpr std::u16string_view kTimeMembers[] = {u"from", u"to", u"last"};
constexpr std::u16string_view kMetricConditionMembers[] = {u"source",    u"op",       u"value",
                                                           u"aggregate", u"windowMs", u"forMs"};
constexpr std::u16string_view kSequenceMembers[] = {u"steps", u"correlation", u"policy"};
constexpr std::u16string_view kStepMembers[] = {u"sources", u"predicate", u"window"};
constexpr std::u16string_view kWindowMembers[] = {u"after", u"earliestMs", u"latestMs"};
constexpr std::u16string_view kCorrelationMembers[] = {u"name", u"compare", u"steps"};
// None of these names is "op", "value" or "scale", so a number condition can keep its own members
// in the same object as its extraction.
constexpr std::u16string_view kExtractionMembers[] = {u"input", u"field",  u"extract",  u"pattern",
                                                      u"group", u"case",   u"text",     u"name",
                                                      u"index", u"length", u"normalize"};
constexpr std::u16string_view kNormalizationMembers[] = {u"op", u"text"};

// Tests presence alone, whatever the type or content: a member given as "" counts as present.
// Callers use this to tell a missing member from an empty one.
bool hasMember(const JsonNode& object, std::u16string_view name) {
  return JsonNode::member(object, name) != nullptr;
}

// The object without the named members, for a node whose other members form a field extraction.
JsonNode withoutMembers(const JsonNode& object, std::span<const std::u16string_view> names) {
  // Only the kind and the remaining children are carried over, not the node's own key or text.
  // Given the members "op", "value", "input" and "field" and the names "op", "value" and "scale",
  // the copy holds "input" and "field".
  JsonNode copy;
  copy.kind = object.kind;
  for (const auto& child : object.children) {
    bool dropped = false;
    for (const auto name : names) dropped = dropped || child.key == name;
    if (!dropped) copy.children.push_back(child);
  }
  return copy;
}

}  // namespace

// The result serves as the caller's own false, so a reader can note its message and leave in one
// statement. Readers that return an optional call it and then return nullopt.
bool DefinitionReader::fail(std::u16string message) {
  return faults.noteFirstFieldError(std::move(message));
}

bool DefinitionReader::checkMembers(const JsonNode& object, std::span<const std::u16string_view> allowed,
                                    std::u16string_view context) {
  // Compares addresses, not contents: "id" is accepted only on the very node parseConditionId() is
  // working on. An object nested in it, such as the value of "field" or "metric", has another
  // address and gets the plain list.
  if (&object == idNode) {
    std::vector<std::u16string_view> withId(allowed.begin(), allowed.end());
    withId.push_back(u"id");
    return faults.pass(json::checkObjectMembers(object, withId, context));
  }
  return faults.pass(json::checkObjectMembers(object, allowed, context));
}

// A null result means either that the member is absent, which is no fault, or that it has the
// wrong type, which has been noted. Callers tell the two apart with faults.any(), often once after
// several calls.
const JsonNode* DefinitionReader::typedMember(const JsonNode& object, std::u16string_view name, JsonKind kind,
                                              std::u16string_view context) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) return nullptr;
  if (member->kind != kind) {
    fail(format(u"{}: \"{}\" has the wrong type", context, name));
    return nullptr;
  }
  return member;
}

// An empty result goes with an error handed to faults, so callers return on it without a message
// of their own.
std::optional<std::int64_t> DefinitionReader::wholeNumber(const JsonNode& node, std::u16string_view context) {
  return faults.take(json::readSmallInteger(node, context));
}

// An absent member leaves out as it was, so the caller's starting value acts as the default. The
// result covers any fault noted so far, not just one from this member, and so also catches an
// earlier typedMember() that failed.
bool DefinitionReader::readText(const JsonNode& object, std::u16string_view name, std::u16string_view context,
                                std::u16string& out) {
  const JsonNode* member = typedMember(object, name, JsonKind::String, context);
  if (member) out = member->text;
  return !faults.any();
}

bool DefinitionReader::readBool(const JsonNode& object, std::u16string_view name, std::u16string_view context,
                                bool& out) {
  const JsonNode* member = typedMember(object, name, JsonKind::Boolean, context);
  if (member) out = member->text == u"true";
  return !faults.any();
}

// Notes no fault itself: absent, not a number, unparsable and infinite all give nullopt, and the
// caller words the message. A literal like 1e999 is therefore refused whether the parser yields
// infinity or nothing.
std::optional<double> DefinitionReader::finiteMember(const JsonNode& object, std::u16string_view name) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr || member->kind != JsonKind::Number) return std::nullopt;
  const auto value = parseWholeDouble(member->text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// Must run before any source or condition is read, since it sets schemaVersion and legacy. Nothing
// here sets legacy back to false, so a reader serves one definition.
bool DefinitionReader::readVersion(const JsonNode& root) {
  // The legacy form is recognised by "v" without "schemaVersion". With both present the modern
  // branch is taken, and its member list has no "v".
  if (!hasMember(root, u"schemaVersion") && hasMember(root, u"v")) {
    if (!checkMembers(root, kLegacyRoot, u"search definition")) return false;
    const auto version = wholeNumber(*JsonNode::member(root, u"v"), u"v");
    if (!version) return false;
    if (*version != 1) return fail(u"unknown definition version");
    legacy = true;
    schemaVersion = 1;
    return true;
  }
  if (!checkMembers(root, kModernRoot, u"search definition")) return false;
  const JsonNode* declared = JsonNode::member(root, u"schemaVersion");
  if (declared == nullptr) return fail(u"no \"schemaVersion\"");
  const auto version = wholeNumber(*declared, u"schemaVersion");
  if (!version) return false;
  // Too new and too old are separate cases, so that the user learns whether a newer program wrote
  // the definition. Both ends are checked before the value is narrowed to 32 bits.
  if (*version > kMaxDefinitionSchema) {
    return fail(
        format(u"schema version {} was written by a newer Varnek (this one reads versions {} to {}) - "
               u"nothing was run",
               *version, kMinDefinitionSchema, kMaxDefinitionSchema));
  }
  if (*version < kMinDefinitionSchema) {
    return fail(
        format(u"schema version {} is not supported by this Varnek (it reads versions {} to {}) - "
               u"nothing was run",
               *version, kMinDefinitionSchema, kMaxDefinitionSchema));
  }
  schemaVersion = static_cast<std::int32_t>(*version);
  return true;
}

// The result is nullopt after any fault, and a half-read definition is not handed out. An empty
// "sources" array passes here; only the upper limit is tested.
std::optional<SearchDefinition> DefinitionReader::read(const JsonNode& root) {
  if (root.kind != JsonKind::Object) {
    fail(u"not a search definition (a JSON object expected)");
    return std::nullopt;
  }
  if (!readVersion(root)) return std::nullopt;
  SearchDefinition definition;

  const JsonNode* sources = JsonNode::member(root, u"sources");
  if (sources == nullptr) {
    fail(u"no \"sources\"");
    return std::nullopt;
  }
  // Absence was handled just above, so a null result here can only mean the wrong type, already
  // noted by typedMember().
  if (!typedMember(root, u"sources", JsonKind::Array, u"search definition")) return std::nullopt;
  if (sources->children.size() > kMaxDefinitionSources) {
    fail(format(u"a definition has at most {} sources", kMaxDefinitionSources));
    return std::nullopt;
  }
  for (std::size_t i = 0; i < sources->children.size(); ++i) {
    SearchSource source;
    if (!parseDefinitionSources(sources->children[i], i, source)) return std::nullopt;
    definition.sources.push_back(std::move(source));
  }

  const JsonNode* predicate = JsonNode::member(root, u"predicate");
  if (predicate == nullptr) {
    fail(u"no \"predicate\"");
    return std::nullopt;
  }
  // Starts the budget for the main predicate. The sequence gets a budget of its own later, so its
  // nodes do not count against this one.
  nodeCount = 0;
  nodeLimit = kMaxPredicateNodes;
  auto node = parseConditionId(*predicate, 0);
  if (!node) return std::nullopt;
  // The root has to be a group, even for a single condition: {"all":[{"text":"x"}]} is accepted
  // where {"text":"x"} alone is not.
  if (!node->isGroup()) {
    fail(u"\"predicate\" must be an \"all\" or \"any\" group");
    return std::nullopt;
  }
  definition.predicate = std::move(*node);

  if (legacy) return definition;
  if (const JsonNode* sequence = JsonNode::member(root, u"sequence")) {
    auto read = parseSequenceDefinition(*sequence);
    if (!read) return std::nullopt;
    definition.sequence = std::move(*read);
  }
  // Asked only after the sequence is in place, so the test is given the complete definition.
  // Without a regular expression the "regexDialect" member is not looked at, whatever its value.
  if (definitionHasRegex(definition)) {
    const JsonNode* dialect = JsonNode::member(root, u"regexDialect");
    if (dialect == nullptr || dialect->kind != JsonKind::String) {
      fail(u"a regular expression without \"regexDialect\"");
      return std::nullopt;
    }
    if (dialect->text != kRegexDialect) {
      fail(format(u"regex dialect \"{}\" is not supported (this Varnek runs {})", dialect->text,
                  kRegexDialect));
      return std::nullopt;
    }
  }
  return definition;
}

// The order matters: "kind" is proved to be a string before readSourceKind() reads it, and that
// method checks the member list for the kind before readSourceCommon() reads members without
// regard to kind. The required members are tested last, once the values are in out.
bool DefinitionReader::parseDefinitionSources(const JsonNode& value, std::size_t index, SearchSource& out) {
  const std::u16string context = format(u"source {}", index + 1);
  if (value.kind != JsonKind::Object) return fail(format(u"{}: an object expected", context));
  const JsonNode* kind = JsonNode::member(value, u"kind");
  if (kind == nullptr) return fail(format(u"{}: no \"kind\"", context));
  if (!typedMember(value, u"kind", JsonKind::String, context)) return false;
  if (!readSourceKind(value, context, out) || !readSourceCommon(value, context, out)) return false;
  const bool needsPath = out.kind == SourceKind::source || out.kind == SourceKind::folder ||
                         out.kind == SourceKind::history || out.kind == SourceKind::archive;
  // An empty "path" is treated like a missing one.
  if (needsPath && out.path.empty()) return fail(format(u"{}: no \"path\"", context));
  // readSourceCommon() refuses numbers below 1, so 0 here stands for a "session" that was not
  // given.
  if (out.kind == SourceKind::session && out.session == 0)
    return fail(format(u"{}: no \"session\"", context));
  return true;
}

bool DefinitionReader::readSourceKind(const JsonNode& object, std::u16string_view context,
                                      SearchSource& out) {
  // Dereferences without a check, relying on parseDefinitionSources() having found a string "kind"
  // first.
  const std::u16string& kind = JsonNode::member(object, u"kind")->text;
  const auto code = sourceKindByName(kind);
  if (!code) return fail(format(u"{}: unknown kind \"{}\"", context, kind));
  out.kind = *code;
  switch (out.kind) {
    case SourceKind::open:
      return checkMembers(object, kOpenMembers, context);
    case SourceKind::session:
      return checkMembers(object, kSessionMembers, context);
    case SourceKind::source:
      if (!checkMembers(object, kSourceMembers, context)) return false;
      // Goes by presence: even an empty "series" needs version 2.
      if (hasMember(object, u"series") && schemaVersion < 2) {
        return fail(format(u"{}: \"series\" needs schemaVersion 2", context));
      }
      return readText(object, u"series", context, out.series);
    case SourceKind::folder: {
      if (!checkMembers(object, kFolderMembers, context)) return false;
      if (!readBool(object, u"compressed", context, out.compressed) ||
          !readBool(object, u"archives", context, out.archives) ||
          !readBool(object, u"nestedArchives", context, out.nestedArchives) ||
          !readText(object, u"entryInclude", context, out.entryInclude)) {
        return false;
      }
      // Goes by the values read, not by presence, so a version 2 folder may say "archives": false
      // or "compressed": true, while "archives": true is refused. This depends on SearchSource
      // starting with compressed set to true; otherwise a plain folder without the member would be
      // refused before version 3.
      const bool newer = !out.compressed || out.archives || out.nestedArchives || !out.entryInclude.empty();
      if (newer && schemaVersion < 3) {
        return fail(
            format(u"{}: \"compressed\", \"archives\" and \"entryInclude\" need schemaVersion 3", context));
      }
      return true;
    }
    case SourceKind::history:
    case SourceKind::archive: {
      const bool history = out.kind == SourceKind::history;
      // The two lists have different lengths, 4 and 6, and so are different array types; the
      // explicit spans give the conditional one common type.
      if (!checkMembers(object,
                        history ? std::span<const std::u16string_view>(kHistoryMembers)
                                : std::span<const std::u16string_view>(kArchiveMembers),
                        context)) {
        return false;
      }
      if (schemaVersion < 3) return fail(format(u"{}: \"{}\" needs schemaVersion 3", context, kind));
      return history ? readText(object, u"series", context, out.series)
                     : readText(object, u"entry", context, out.entry);
    }
    case SourceKind::metric: {
      if (!checkMembers(object, kMetricMembers, context)) return false;
      const JsonNode* metric = JsonNode::member(object, u"metric");
      if (metric == nullptr || metric->kind != JsonKind::Object) {
        return fail(format(u"{}: no \"metric\" (a metric definition)", context));
      }
      auto read = parseMetricDefinition(*metric);
      // The metric parser's own problem text is kept and prefixed with the source number, so the
      // user can see which source it concerns.
      if (!read) return fail(format(u"{}: {}", context, read.problem()));
      out.metric = std::move(*read);
      return true;
    }
  }
  // Reached only if a kind that has a name gets no case in the switch above.
  return fail(format(u"{}: unknown kind \"{}\"", context, kind));
}

// Reads the members several kinds share without looking at out.kind. Members the kind does not
// take are a matter for the list check in readSourceKind(), which has to come first.
bool DefinitionReader::readSourceCommon(const JsonNode& object, std::u16string_view context,
                                        SearchSource& out) {
  if (!readText(object, u"path", context, out.path) ||
      !readBool(object, u"recursive", context, out.recursive) ||
      !readText(object, u"include", context, out.include) ||
      !readText(object, u"exclude", context, out.exclude)) {
    return false;
  }
  if (const JsonNode* formats = typedMember(object, u"formats", JsonKind::Array, context)) {
    if (formats->children.size() > kMaxSourceFormats) {
      return fail(format(u"{}: more than {} formats", context, kMaxSourceFormats));
    }
    for (const auto& id : formats->children) {
      if (id.kind != JsonKind::String) return fail(format(u"{}: a format id must be text", context));
      out.formats.push_back(id.text);
    }
  }
  // Separates "formats" being absent, which is fine, from "formats" having the wrong type, since
  // both skip the block above.
  if (faults.any()) return false;
  if (const JsonNode* session = JsonNode::member(object, u"session")) {
    const auto number = wholeNumber(*session, format(u"{}: \"session\"", context));
    if (!number) return false;
    if (*number < 1) return fail(format(u"{}: \"session\" must be a positive number", context));
    out.session = static_cast<std::uint64_t>(*number);
  }
  return true;
}

// Wraps parsePredicateNode() with the handling of the optional "id". Nodes without one keep an
// empty id. The text is checked before the node is parsed, so a bad id is reported ahead of faults
// deeper in the tree.
std::optional<PredicateNode> DefinitionReader::parseConditionId(const JsonNode& value, std::size_t depth) {
  std::u16string id;
  if (value.kind == JsonKind::Object) {
    if (const JsonNode* given = JsonNode::member(value, u"id")) {
      if (given->kind != JsonKind::String || !isConditionIdText(given->text)) {
        fail(u"condition: \"id\" is C1 to C9999 (a condition) or G1 to G9999 (a group)");
        return std::nullopt;
      }
      // The letter has to agree with the shape of the node: {"id":"C3","all":[]} is refused
      // because a group needs G, while {"id":"C3","text":"x"} is accepted.
      const bool group = hasMember(value, u"all") || hasMember(value, u"any");
      if (group && given->text[0] != u'G') {
        fail(u"condition: a group's \"id\" is G1 to G9999");
        return std::nullopt;
      }
      if (!group && given->text[0] != u'C') {
        fail(u"condition: a condition's \"id\" is C1 to C9999");
        return std::nullopt;
      }
      id = given->text;
    }
  }
  // Saved and restored because the call recurses. While child C1 of group G1 is read, idNode
  // points at C1; afterwards it points at G1 again. The restore comes before the result is tested,
  // so it also happens when the child failed.
  const JsonNode* outer = idNode;
  idNode = &value;
  auto node = parsePredicateNode(value, depth);
  idNode = outer;
  if (node) node->id = std::move(id);
  return node;
}

std::optional<PredicateNode> DefinitionReader::parsePredicateNode(const JsonNode& value, std::size_t depth) {
  // Groups and conditions both count, the root included, and the test comes before anything is
  // read from the node. With a limit of N, node N passes and node N + 1 is refused.
  if (++nodeCount > nodeLimit) {
    // The limit itself tells which tree is being read, so the wording is right only while
    // kMaxPredicateNodes and kMaxSequenceNodes differ.
    if (nodeLimit == kMaxPredicateNodes) {
      fail(format(u"a definition has at most {} conditions and groups", nodeLimit));
    } else {
      fail(format(u"a sequence has at most {} conditions and groups in its steps", nodeLimit));
    }
    return std::nullopt;
  }
  if (value.kind != JsonKind::Object) {
    fail(u"condition: an object expected");
    return std::nullopt;
  }
  // Exactly one kind member may be present. The scan goes on after the first match to find a
  // second, so {"text":"a","regex":"b"} is refused with both names instead of one being picked by
  // order.
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < std::size(kNodeKinds); ++i) {
    if (!hasMember(value, kNodeKinds[i])) continue;
    if (found) {
      fail(format(u"condition: both \"{}\" and \"{}\"", kNodeKinds[*found], kNodeKinds[i]));
      return std::nullopt;
    }
    found = i;
  }
  if (!found) {
    if (value.children.empty()) {
      fail(u"condition: empty");
    } else {
      fail(format(u"condition: unknown kind \"{}\"", value.children.front().key));
    }
    return std::nullopt;
  }
  PredicateNode node;
  node.kind = static_cast<PredicateKind>(*found);
  bool read = false;
  switch (node.kind) {
    case PredicateKind::all:
    case PredicateKind::any:
      read = readGroup(value, node, depth);
      break;
    case PredicateKind::text:
    case PredicateKind::regex:
      read = readTextCondition(value, node);
      break;
    case PredicateKind::field:
      read = readFieldCondition(value, node);
      break;
    case PredicateKind::time:
      read = readTimeCondition(value, node);
      break;
    case PredicateKind::source:
      read = readSourceCondition(value, node);
      break;
    case PredicateKind::metric:
      read = readMetricCondition(value, node);
      break;
    case PredicateKind::number:
      read = readNumberCondition(value, node);
      break;
  }
  if (!read) return std::nullopt;
  return node;
}

bool DefinitionReader::readGroup(const JsonNode& value, PredicateNode& node, std::size_t depth) {
  // The root has depth 0, and a group at exactly kMaxGroupDepth still passes. Only groups are
  // tested, so plain conditions may sit one level below the deepest group. Testing before the loop
  // is what bounds the recursion.
  if (depth > kMaxGroupDepth) return fail(format(u"groups nest at most {} levels deep", kMaxGroupDepth));
  const std::u16string_view name = kNodeKinds[static_cast<std::size_t>(node.kind)];
  const std::u16string_view allowed[] = {name};
  if (!checkMembers(value, allowed, u"group")) return false;
  const JsonNode* children = typedMember(value, name, JsonKind::Array, u"group");
  if (children == nullptr) return false;
  // Children keep their order from the JSON. An empty array gives a group without children and is
  // not refused here.
  for (const auto& element : children->children) {
    auto child = parseConditionId(element, depth + 1);
    if (!child) return false;
    node.children.push_back(std::move(*child));
  }
  return true;
}

// Serves both "text" and "regex": the kind decides which member holds the text, and the same name
// is the context in messages. The pattern is stored as given, without being compiled here.
bool DefinitionReader::readTextCondition(const JsonNode& object, PredicateNode& node) {
  const std::u16string_view name = kNodeKinds[static_cast<std::size_t>(node.kind)];
  const std::u16string_view allowed[] = {name, u"case", u"scope"};
  if (!checkMembers(object, allowed, name)) return false;
  const JsonNode* text = typedMember(object, name, JsonKind::String, name);
  if (text == nullptr) return false;
  node.text = text->text;
  if (!readBool(object, u"case", name, node.matchCase)) return false;
  // An absent "scope" means "line". Spelling out "line" is accepted in each version, while
  // "record" is refused below 4; node.scope is assigned only for "record".
  std::u16string scope = u"line";
  if (!readText(object, u"scope", name, scope)) return false;
  if (scope == u"record") {
    if (schemaVersion < 4) return fail(format(u"{}: \"scope\":\"record\" needs schemaVersion 4", name));
    node.scope = TextScope::record;
  } else if (scope != u"line") {
    return fail(
        format(u"{}: \"scope\" is \"line\" (one source line - the default) or \"record\" (the whole "
               u"logical record)",
               name));
  }
  return true;
}

bool DefinitionReader::readFieldCondition(const JsonNode& object, PredicateNode& node) {
  const JsonNode* value = JsonNode::member(object, u"field");
  // Field conditions match case unless told otherwise, set here so that both forms below share the
  // default.
  node.matchCase = true;
  // In a legacy definition the whole condition may be one string, with "case" beside it. The
  // object form is accepted there too, since a value that is not a string falls through to the
  // code below.
  if (legacy && value->kind == JsonKind::String) {
    constexpr std::u16string_view kLegacyField[] = {u"field", u"case"};
    if (!checkMembers(object, kLegacyField, u"field")) return false;
    auto condition = parseFieldCondition(value->text);
    if (!condition) return fail(format(u"field: unreadable condition \"{}\"", value->text));
    node.field = std::move(*condition);
    return readBool(object, u"case", u"field", node.matchCase);
  }
  constexpr std::u16string_view kField[] = {u"field"};
  if (!checkMembers(object, kField, u"field") || !checkMembers(*value, kFieldValueMembers, u"field")) {
    return false;
  }
  std::u16string op;
  bool hasValue = hasMember(*value, u"value");
  if (!readText(*value, u"name", u"field", node.field.field) || !readText(*value, u"op", u"field", op) ||
      !readText(*value, u"value", u"field", node.field.value) ||
      !readBool(*value, u"case", u"field", node.matchCase)) {
    return false;
  }
  // The operator is tested for presence rather than content, so "op": "" is reported as an unknown
  // operator, not as a missing one.
  if (node.field.field.empty() || !hasMember(*value, u"op")) {
    return fail(u"field: \"name\" and \"op\" are required");
  }
  const auto code = fieldOpByName(op);
  if (!code) return fail(format(u"field: unknown operator \"{}\"", op));
  node.field.op = *code;
  // Presence counts, not content: comparing with an empty "value" is allowed where the operator
  // takes one, and an empty "value" is still refused where it takes none.
  if (fieldOpTakesValue(*code) && !hasValue) return fail(format(u"field: \"{}\" needs a \"value\"", op));
  if (!fieldOpTakesValue(*code) && hasValue) return fail(format(u"field: \"{}\" takes no \"value\"", op));
  return true;
}

bool DefinitionReader::readTimeCondition(const JsonNode& object, PredicateNode& node) {
  constexpr std::u16string_view kTime[] = {u"time"};
  const JsonNode* value = JsonNode::member(object, u"time");
  if (!checkMembers(object, kTime, u"time") || !checkMembers(*value, kTimeMembers, u"time")) return false;
  const JsonNode* from = JsonNode::member(*value, u"from");
  const JsonNode* to = JsonNode::member(*value, u"to");
  const JsonNode* last = JsonNode::member(*value, u"last");
  if (from) {
    node.from = wholeNumber(*from, u"time: \"from\"");
    if (!node.from) return false;
  }
  if (to) {
    node.to = wholeNumber(*to, u"time: \"to\"");
    if (!node.to) return false;
  }
  if (last) {
    const auto seconds = wholeNumber(*last, u"time: \"last\"");
    if (!seconds) return false;
    // A relative span cannot be combined with either absolute bound. The range is tested before
    // the multiplication into ticks: "last": 3600 is stored as 3600 × kTicksPerSecond.
    if (*seconds < 1 || *seconds > kMaxLastSeconds || from || to) {
      return fail(u"time: \"last\" is a number of seconds (1 to 400 days), without \"from\" or \"to\"");
    }
    node.last = *seconds * kTicksPerSecond;
  }
  // One member is enough, so a range may be open at either end.
  if (!from && !to && !last) return fail(u"time: \"from\", \"to\" or \"last\" is required");
  return true;
}

bool DefinitionReader::readSourceCondition(const JsonNode& object, PredicateNode& node) {
  constexpr std::u16string_view kSource[] = {u"source"};
  if (!checkMembers(object, kSource, u"source")) return false;
  const JsonNode* value = JsonNode::member(object, u"source");
  // A number of another form gets the same sentence as one out of range.
  const auto index = json::readSmallInteger(*value, u"source");
  if (!index || *index < 0 || *index > kMaxSourceIndex) {
    return fail(u"source: an index of the definition's sources expected");
  }
  node.source = static_cast<std::uint32_t>(*index);
  return true;
}

bool DefinitionReader::readMetricCondition(const JsonNode& object, PredicateNode& node) {
  constexpr std::u16string_view kMetric[] = {u"metric"};
  const JsonNode* value = JsonNode::member(object, u"metric");
  if (!checkMembers(object, kMetric, u"metric") ||
      !checkMembers(*value, kMetricConditionMembers, u"metric")) {
    return false;
  }
  const JsonNode* source = typedMember(*value, u"source", JsonKind::Number, u"metric");
  const JsonNode* op = typedMember(*value, u"op", JsonKind::String, u"metric");
  const JsonNode* threshold = typedMember(*value, u"value", JsonKind::Number, u"metric");
  const JsonNode* aggregate = typedMember(*value, u"aggregate", JsonKind::String, u"metric");
  // One check for the four typed lookups above. It has to precede the test for required members,
  // or a member of the wrong type would be treated as missing.
  if (faults.any()) return false;
  if (!source || !op || !threshold) return fail(u"metric: \"source\", \"op\" and \"value\" are required");
  const auto index = wholeNumber(*source, u"metric: \"source\"");
  if (!index) return false;
  if (*index < 0 || *index > kMaxSourceIndex)
    return fail(u"metric: \"source\" is an index of the definition's sources");
  node.source = static_cast<std::uint32_t>(*index);
  const auto compare = comparisonOpFromText(op->text);
  if (!compare) return fail(format(u"metric: unknown operator \"{}\"", op->text));
  node.metricOp = *compare;
  // threshold only proved that "value" is there and is a number; finiteMember() does the
  // conversion and refuses what is not finite.
  const auto number = finiteMember(*value, u"value");
  if (!number) return fail(u"metric: \"value\" must be a finite number");
  node.metricValue = *number;
  if (aggregate) {
    const auto code = parseMetricAggregate(aggregate->text);
    if (!code) return fail(format(u"metric: unknown aggregate \"{}\"", aggregate->text));
    node.aggregate = *code;
  }
  const auto window = faults.take(json::memberIntInRange(*value, u"windowMs", u"metric", kMaxMetricMs));
  const auto forMs = faults.take(json::memberIntInRange(*value, u"forMs", u"metric", kMaxMetricMs));
  if (!window || !forMs) return false;
  // The casts to unsigned rely on memberIntInRange() having refused negative values.
  node.windowMs = static_cast<std::uint64_t>(*window);
  node.forMs = static_cast<std::uint64_t>(*forMs);
  return true;
}

bool DefinitionReader::readNumberCondition(const JsonNode& object, PredicateNode& node) {
  if (schemaVersion < 2) return fail(u"number: a number condition needs schemaVersion 2");
  constexpr std::u16string_view kNumber[] = {u"number"};
  if (!checkMembers(object, kNumber, u"number")) return false;
  const JsonNode* value = JsonNode::member(object, u"number");
  if (value->kind != JsonKind::Object) return fail(u"number: an object expected");
  const JsonNode* op = typedMember(*value, u"op", JsonKind::String, u"number");
  const JsonNode* threshold = typedMember(*value, u"value", JsonKind::Number, u"number");
  // Called only for its type check; the result is dropped because faults.any() below picks up a
  // wrong type. The value itself is read in the loop further down.
  typedMember(*value, u"scale", JsonKind::Number, u"number");
  if (faults.any()) return false;
  if (!op || !threshold) return fail(u"number: \"op\" and \"value\" are required");
  constexpr std::u16string_view kOwn[] = {u"op", u"value", u"scale"};
  // The members that are not the condition's own describe the extraction. Stripping the three own
  // names lets readFieldExtraction() check the rest against its list. The copy lives only for this
  // call, which is enough because out receives strings of its own.
  if (!readFieldExtraction(withoutMembers(*value, kOwn), u"number", node.number.extraction)) return false;
  const auto compare = comparisonOpFromText(op->text);
  if (!compare) return fail(format(u"number: unknown operator \"{}\" (gt ge lt le eq ne)", op->text));
  node.number.op = *compare;
  // "value" is known to be present by now, so the skip applies to "scale" alone, which then keeps
  // the value the node started with.
  for (const std::u16string_view name : {u"value", u"scale"}) {
    if (!hasMember(*value, name)) continue;
    const auto number = finiteMember(*value, name);
    if (!number) return fail(format(u"number: \"{}\" must be a finite number", name));
    (name == u"value" ? node.number.value : node.number.scale) = *number;
  }
  return true;
}

std::optional<SequenceDefinition> DefinitionReader::parseSequenceDefinition(const JsonNode& value) {
  if (!checkMembers(value, kSequenceMembers, u"sequence")) return std::nullopt;
  const JsonNode* steps = typedMember(value, u"steps", JsonKind::Array, u"sequence");
  const JsonNode* correlation = typedMember(value, u"correlation", JsonKind::Array, u"sequence");
  const JsonNode* policy = typedMember(value, u"policy", JsonKind::String, u"sequence");
  if (faults.any()) return std::nullopt;
  if (steps == nullptr) {
    fail(u"sequence: no \"steps\"");
    return std::nullopt;
  }
  if (steps->children.size() < kMinSequenceSteps || steps->children.size() > kMaxSequenceSteps) {
    fail(format(u"sequence: {} to {} steps", kMinSequenceSteps, kMaxSequenceSteps));
    return std::nullopt;
  }
  // "earliest" is the only policy, so the member is checked and not stored; leaving it out has the
  // same effect.
  if (policy && policy->text != u"earliest") {
    fail(format(u"sequence: unknown matching policy \"{}\"", policy->text));
    return std::nullopt;
  }
  // Reset once for the whole sequence, not per step: steps with 3 and 4 nodes use up 7 of
  // kMaxSequenceNodes.
  nodeCount = 0;
  nodeLimit = kMaxSequenceNodes;
  SequenceDefinition sequence;
  for (std::size_t i = 0; i < steps->children.size(); ++i) {
    SequenceStep step;
    if (!readStep(steps->children[i], i, step)) return std::nullopt;
    sequence.steps.push_back(std::move(step));
  }
  if (correlation) {
    if (correlation->children.size() > kMaxCorrelationParts) {
      fail(format(u"sequence: a correlation key has at most {} parts", kMaxCorrelationParts));
      return std::nullopt;
    }
    for (std::size_t i = 0; i < correlation->children.size(); ++i) {
      CorrelationPart part;
      if (!readCorrelation(correlation->children[i], i, part)) return std::nullopt;
      sequence.correlation.push_back(std::move(part));
    }
  }
  return sequence;
}

// Steps are numbered from 1 in messages, while index counts from 0. Reading a step continues the
// node count that parseSequenceDefinition() started.
bool DefinitionReader::readStep(const JsonNode& value, std::size_t index, SequenceStep& out) {
  const std::u16string context = format(u"step {}", index + 1);
  if (!checkMembers(value, kStepMembers, context)) return false;
  const JsonNode* sources = typedMember(value, u"sources", JsonKind::Array, context);
  const JsonNode* window = typedMember(value, u"window", JsonKind::Object, context);
  if (faults.any()) return false;
  // "sources" is optional, and an empty array leaves out.sources just as an absent one does.
  if (sources) {
    if (sources->children.size() > kMaxDefinitionSources) {
      return fail(format(u"{}: more than {} sources", context, kMaxDefinitionSources));
    }
    for (const auto& element : sources->children) {
      const auto source = wholeNumber(element, format(u"{}: a source index", context));
      if (!source) return false;
      if (*source < 0 || *source > kMaxSourceIndex) {
        return fail(format(u"{}: an index of the definition's sources expected", context));
      }
      out.sources.push_back(static_cast<std::uint32_t>(*source));
    }
  }
  const JsonNode* predicate = JsonNode::member(value, u"predicate");
  if (predicate == nullptr) return fail(format(u"{}: no \"predicate\"", context));
  auto node = parseConditionId(*predicate, 0);
  if (!node) return false;
  if (!node->isGroup())
    return fail(format(u"{}: \"predicate\" must be an \"all\" or \"any\" group", context));
  out.predicate = std::move(*node);
  // The first step has no previous step to count from, so a window is refused there and required
  // on each later step. The window fields of out then keep their starting values.
  if (index == 0) return window ? fail(u"step 1: the first step has no \"window\"") : true;
  if (window == nullptr) return fail(format(u"{}: no \"window\"", context));

  const std::u16string windowContext = format(u"{}: window", context);
  if (!checkMembers(*window, kWindowMembers, windowContext)) return false;
  const JsonNode* after = JsonNode::member(*window, u"after");
  if (after == nullptr || after->kind != JsonKind::String || after->text != u"previous") {
    return fail(
        format(u"{}: the window counts \"after\": \"previous\" (the previous step's member)", context));
  }
  // Both bounds must be written out, even when one is 0, so a missing bound gets its own message
  // ahead of the range checks.
  if (!hasMember(*window, u"earliestMs") || !hasMember(*window, u"latestMs")) {
    return fail(format(u"{}: the window needs \"earliestMs\" and \"latestMs\"", context));
  }
  const auto earliest =
      faults.take(json::memberIntInRange(*window, u"earliestMs", windowContext, kMaxStepDelayMs));
  if (!earliest) return false;
  const auto latest =
      faults.take(json::memberIntInRange(*window, u"latestMs", windowContext, kMaxStepDelayMs));
  if (!latest) return false;
  out.after = WindowAnchor::previous;
  // The JSON holds milliseconds and the step holds ticks; "earliestMs": 500 becomes 500 ×
  // kTicksPerMillisecond.
  out.earliest = *earliest * kTicksPerMillisecond;
  out.latest = *latest * kTicksPerMillisecond;
  return true;
}

bool DefinitionReader::readCorrelation(const JsonNode& value, std::size_t index, CorrelationPart& out) {
  const std::u16string context = format(u"correlation key {}", index + 1);
  if (!checkMembers(value, kCorrelationMembers, context)) return false;
  const JsonNode* compare = typedMember(value, u"compare", JsonKind::String, context);
  const JsonNode* steps = typedMember(value, u"steps", JsonKind::Array, context);
  // Also returns for a wrong type of "compare" or "steps" from the two lookups above, since
  // readText() reports any fault noted so far. Further down, a null pointer can therefore only
  // mean an absent member.
  if (!readText(value, u"name", context, out.name)) return false;
  if (compare) {
    const auto code = keyCompareByName(compare->text);
    if (!code) return fail(format(u"{}: unknown comparison \"{}\"", context, compare->text));
    out.compare = *code;
  }
  // A missing, an empty and an overlong list share one message; here "steps" holds field
  // extractions, not step numbers.
  if (steps == nullptr || steps->children.empty() || steps->children.size() > kMaxCorrelationMappings) {
    return fail(format(u"{}: \"steps\" holds one mapping, or one per step", context));
  }
  for (std::size_t i = 0; i < steps->children.size(); ++i) {
    FieldExtraction mapping;
    if (!readFieldExtraction(steps->children[i], format(u"{}, mapping {}", context, i + 1), mapping))
      return false;
    out.mappings.push_back(std::move(mapping));
  }
  return true;
}

// Shared by number conditions and correlation mappings, with context telling the user which one is
// meant. On failure out may be partly filled, so callers have to drop it.
bool DefinitionReader::readFieldExtraction(const JsonNode& value, std::u16string_view context,
                                           FieldExtraction& out) {
  if (!checkMembers(value, kExtractionMembers, context)) return false;
  std::u16string input;
  // The starting text is the default extractor when "extract" is absent; "input" has no such
  // default and is required below.
  std::u16string extract = u"whole";
  if (!readText(value, u"input", context, input) || !readText(value, u"field", context, out.field) ||
      !readText(value, u"extract", context, extract) || !readText(value, u"pattern", context, out.pattern) ||
      !readText(value, u"group", context, out.group) ||
      !readBool(value, u"case", context, out.caseSensitive) || !readText(value, u"text", context, out.text) ||
      !readText(value, u"name", context, out.name)) {
    return false;
  }
  const JsonNode* normalize = typedMember(value, u"normalize", JsonKind::Array, context);
  if (faults.any()) return false;
  // Tested by presence, so "input": "" is reported as an unknown input rather than a missing one.
  if (!hasMember(value, u"input")) return fail(format(u"{}: no \"input\"", context));
  const auto inputCode = extractionInputByName(input);
  if (!inputCode) return fail(format(u"{}: unknown input \"{}\"", context, input));
  out.input = *inputCode;
  const auto extractor = extractorByName(extract);
  if (!extractor) return fail(format(u"{}: unknown extractor \"{}\"", context, extract));
  out.extract = *extractor;
  const auto index = faults.take(json::memberIntInRange(value, u"index", context, kMaxExtractionNumber));
  const auto length = faults.take(json::memberIntInRange(value, u"length", context, kMaxExtractionNumber));
  if (!index || !length) return false;
  // memberIntInRange() has applied kMaxExtractionNumber by now, and that bound has to fit 32 bits
  // for the narrowing to keep the value.
  out.index = static_cast<std::uint32_t>(*index);
  out.length = static_cast<std::uint32_t>(*length);
  if (normalize == nullptr) return true;
  if (normalize->children.size() > kMaxNormalisations) {
    return fail(format(u"{}: at most {} normalizations", context, kMaxNormalisations));
  }
  const std::u16string normalizeContext = format(u"{}: normalize", context);
  // Normalizations are stored in the order of the array, and repeated operations are kept as
  // separate steps.
  for (const auto& entry : normalize->children) {
    Normalization step;
    std::u16string op;
    if (!checkMembers(entry, kNormalizationMembers, normalizeContext) ||
        !readText(entry, u"op", normalizeContext, op) ||
        !readText(entry, u"text", normalizeContext, step.text)) {
      return false;
    }
    const auto code = fieldNormalizationFromKeyword(op);
    if (!code) return fail(format(u"{}: unknown normalization \"{}\"", context, op));
    step.op = *code;
    out.normalize.push_back(std::move(step));
  }
  return true;
}

}  // namespace qv
