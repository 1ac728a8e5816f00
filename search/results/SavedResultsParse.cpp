/*
 * Turns single lines of a saved results file into records, or into a refusal with a message for
 * the user. A line is first parsed as JSON within limits, then its members are read through
 * `SavedMemberReader`, and last come the checks that compare members with each other. The header
 * has to be parsed before the results, because its number of sources decides which source numbers
 * a result may use.
 */
#include "search/results/SavedResultsParse.h"

#include <array>
#include <limits>

#include "core/base/Format.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonParser.h"
#include "search/definitionjson/SearchDefinitionJson.h"
#include "search/results/SavedMemberReader.h"
#include "search/results/SavedResultsLines.h"

namespace qv {
namespace {

constexpr std::uint64_t kSavedLineMaxLength = 4'194'304;
// The three kinds of line share one length bound. The header gets far higher values for the other
// two limits, as it holds a whole search definition and the list of sources.
constexpr JsonLimits kSavedHeaderLimits{kSavedLineMaxLength, 24, 244'096};
constexpr JsonLimits kSavedResultLimits{kSavedLineMaxLength, 4, 64};
constexpr JsonLimits kSavedSequenceLimits{kSavedLineMaxLength, 4, 20};
// A version up to this bound is reported as not supported; a larger one is refused earlier as too
// large.
constexpr std::uint64_t kSavedSchemaVersionBound = 2'147'483'647;
constexpr std::uint32_t kSavedMinSteps = 2;
constexpr std::uint32_t kSavedMaxSteps = 8;
// This limit is exclusive: `k` may be 0 to 7, which gives eight values, as many as the most steps
// a grouping can have.
constexpr std::uint8_t kSavedStepLimit = 8;
constexpr std::size_t kSavedMaxKeys = 4;

// The member lists are complete: a name that is not in its list refuses the whole line.
constexpr std::array<std::u16string_view, 9> kSavedHeaderMembers = {
    u"kind",    u"schemaVersion", u"mode",     u"name",   u"savedUtc",
    u"session", u"definition",    u"grouping", u"sources"};
constexpr std::array<std::u16string_view, 12> kSavedSessionMembers = {
    u"id",           u"parent",  u"state",  u"message",   u"summary",       u"startedUtc",
    u"completedUtc", u"matches", u"stored", u"truncated", u"savedSearchId", u"savedSearchVersion"};
constexpr std::array<std::u16string_view, 2> kSavedGroupingMembers = {u"steps", u"sequences"};
constexpr std::array<std::u16string_view, 7> kSavedSourceMembers = {u"name", u"uri",    u"event", u"identity",
                                                                    u"end",  u"format", u"scopes"};
constexpr std::array<std::u16string_view, 17> kSavedResultMembers = {u"s",   u"b", u"e",  u"l",  u"r", u"id",
                                                                     u"seq", u"f", u"fb", u"fe", u"m", u"tk",
                                                                     u"tv",  u"p", u"x",  u"g",  u"k"};
constexpr std::array<std::u16string_view, 4> kSavedSequenceMembers = {u"q", u"t0", u"t1", u"c"};

// The line's object, or nothing when it does not parse or is no object.
std::optional<JsonNode> parseSavedObject(std::u16string_view line, const JsonLimits& limits) {
  JsonParseResult parsed = parseJson(line, limits);
  // Valid JSON of another kind, such as a number or an array, is treated like text that does not
  // parse. The parser's own message is dropped, and each caller gives its own.
  if (!parsed.node || parsed.node->kind != JsonKind::Object) return std::nullopt;
  return std::move(parsed.node);
}

// Exactly these four spellings are accepted, and case matters.
bool isSessionState(std::u16string_view state) {
  return state == u"completed" || state == u"incomplete" || state == u"cancelled" || state == u"failed";
}

// The session object's members, into the header, or the first fault.
Checked<void> readSavedSession(const JsonNode& session, SavedResultsHeader& header) {
  SavedMemberReader reader(session, u"session");
  // Comes first, so that a value that is not an object is refused before members are looked up.
  // The results of these calls can be ignored because the reader skips everything after its first
  // fault.
  reader.known(kSavedSessionMembers);
  reader.whole(u"id", header.sessionId, true);
  reader.whole(u"parent", header.parent, false);
  reader.text(u"state", header.state, true);
  reader.text(u"message", header.message, false);
  reader.text(u"summary", header.summary, false);
  reader.utcTime(u"startedUtc", header.startedUtc, true);
  reader.utcTime(u"completedUtc", header.completedUtc, true);
  reader.whole(u"matches", header.matches, true);
  reader.whole(u"stored", header.stored, true);
  reader.boolean(u"truncated", header.truncated);
  reader.text(u"savedSearchId", header.savedSearchId, false);
  reader.whole(u"savedSearchVersion", header.savedSearchVersion, false);
  if (reader.failed()) return reader.refusal();
  // Tested only after the reader's own faults, or a missing state would be reported as an unknown
  // empty one.
  if (!isSessionState(header.state))
    return Refusal{format(u"session: unknown \"state\" \"{}\"", header.state)};
  return {};
}

Checked<void> readSavedSource(const JsonNode& node, SavedResultsSource& source) {
  SavedMemberReader reader(node, u"source");
  reader.known(kSavedSourceMembers);
  reader.text(u"name", source.name, true);
  reader.text(u"uri", source.uri, true);
  // Has to be read before `identity` and `end`, because it decides whether they are required.
  reader.boolean(u"event", source.event);
  std::u16string identity;
  reader.text(u"identity", identity, !source.event);
  reader.whole(u"end", source.end, !source.event);
  reader.text(u"format", source.format, false);
  reader.whole(u"scopes", source.scopes, true);
  if (reader.failed()) return reader.refusal();
  // An event source may still carry an identity; it has to be text, but it is neither parsed nor
  // kept.
  if (!source.event) {
    const auto bytes = parseFileIdentity(identity);
    if (!bytes) return Refusal{u"source: \"identity\" is not a file identity"};
    source.identity = *bytes;
  }
  return {};
}

// Everything after the kind and schema checks, or the first fault.
Checked<void> readSavedHeaderBody(const JsonNode& root, std::u16string_view line,
                                  SavedResultsHeader& header) {
  SavedMemberReader reader(root, u"saved results");
  reader.known(kSavedHeaderMembers);
  reader.text(u"mode", header.mode, true);
  reader.text(u"name", header.name, true);
  reader.utcTime(u"savedUtc", header.savedUtc, true);
  // Leaves here if the mode could not be read, so that the comparison below does not report an
  // empty mode as unsupported.
  if (reader.failed()) return reader.refusal();
  if (header.mode != kSavedResultsModeReference) {
    return Refusal{format(u"saved results mode \"{}\" is not supported by this Varnek", header.mode)};
  }

  const JsonNode* session = JsonNode::member(root, u"session");
  if (session == nullptr) return Refusal{u"no \"session\""};
  // Must run before the grouping checks, which compare with the `matches` and `stored` counts it
  // reads.
  if (auto read = readSavedSession(*session, header); !read) return read;

  if (const JsonNode* grouping = JsonNode::member(root, u"grouping")) {
    SavedMemberReader groupingReader(*grouping, u"grouping");
    groupingReader.known(kSavedGroupingMembers);
    groupingReader.whole(u"steps", header.steps, true);
    groupingReader.whole(u"sequences", header.sequences, true);
    if (groupingReader.failed()) return groupingReader.refusal();
    // Steps are at most 8 and sequences at most `matches`, so the product is checked without overflow
    // once `sequences` is known to be small enough.
    const bool possible = header.steps >= kSavedMinSteps && header.steps <= kSavedMaxSteps &&
                          header.sequences <= header.matches &&
                          header.sequences <= std::numeric_limits<std::uint64_t>::max() / kSavedMaxSteps &&
                          header.steps * header.sequences == header.stored;
    // With 3 steps and 5 sequences, `stored` must be 15 and `matches` at least 5. Stored results
    // can thus outnumber the matches in a grouped search, which is why the plain comparison below
    // applies only without grouping.
    if (!possible) return Refusal{u"grouping: not a possible sequence count"};
  } else if (header.stored > header.matches) {
    return Refusal{u"session: \"stored\" is not a possible count"};
  }
  // This cap holds with and without grouping.
  if (header.stored > kSavedResultsMaxStored) return Refusal{u"session: \"stored\" is not a possible count"};

  const JsonNode* definition = JsonNode::member(root, u"definition");
  if (definition == nullptr || definition->kind != JsonKind::Object) return Refusal{u"no \"definition\""};
  // The definition parser takes text, so its part of the line is cut out by the offsets of the
  // node: a value from 100 to 250 is passed as 150 characters. `line` must therefore be the very
  // text that `root` was parsed from.
  auto parsed = parseSearchDefinition(
      line.substr(definition->valueStart, definition->valueEnd - definition->valueStart));
  if (!parsed) return Refusal{u"definition: " + parsed.problem()};
  header.definition = std::move(*parsed);

  const JsonNode* sources = JsonNode::member(root, u"sources");
  if (sources == nullptr || sources->kind != JsonKind::Array ||
      sources->children.size() > kSavedResultsMaxSources) {
    return Refusal{u"no valid \"sources\""};
  }
  // The count has been checked against the maximum above, so a file cannot cause a larger
  // reservation. An empty array is accepted, but then no result line can pass, as every source
  // number is out of range.
  header.sources.reserve(sources->children.size());
  for (const JsonNode& node : sources->children) {
    SavedResultsSource source;
    if (auto read = readSavedSource(node, source); !read) return read;
    // The order is kept because results refer to sources by number.
    header.sources.push_back(std::move(source));
  }
  return {};
}

}  // namespace

Checked<SavedResultsHeader> parseSavedResultsHeader(std::u16string_view line) {
  const std::optional<JsonNode> parsed = parseSavedObject(line, kSavedHeaderLimits);
  if (!parsed) {
    return Refusal{u"not saved results (the first line is not a JSON object)"};
  }
  const JsonNode& root = *parsed;
  // Checked before anything else in the object, so that some other JSON file is reported as not
  // being saved results and not as having a bad member.
  const JsonNode* kind = JsonNode::member(root, u"kind");
  if (kind == nullptr || kind->kind != JsonKind::String || kind->text != kSavedResultsKind) {
    return Refusal{u"not saved results (\"kind\" is not \"varnek.results\")"};
  }
  // The version is checked before the member names. A file with another version may have other
  // members, and it should get the message about its version rather than one about an unknown
  // name.
  SavedMemberReader reader(root, u"saved results");
  std::uint64_t version = 0;
  if (!reader.whole(u"schemaVersion", kSavedSchemaVersionBound, version, true)) return reader.refusal();
  if (version != kSavedResultsSchemaVersion) {
    return Refusal{
        format(u"saved results schema version {} is not supported by this Varnek (it reads version {})",
               version, kSavedResultsSchemaVersion)};
  }
  SavedResultsHeader header;
  // A header that was filled only in part is dropped here and never reaches the caller.
  if (auto body = readSavedHeaderBody(root, line, header); !body) return body.refusal();
  return header;
}

// `sourceCount` is the number of sources in the header of the same file.
Checked<SavedResult> parseSavedResultLine(std::u16string_view line, std::size_t sourceCount) {
  const std::optional<JsonNode> parsed = parseSavedObject(line, kSavedResultLimits);
  if (!parsed) {
    return Refusal{u"a result is not a JSON object"};
  }
  const JsonNode& root = *parsed;
  SavedMemberReader reader(root, u"result");
  SavedResult result;
  reader.known(kSavedResultMembers);
  reader.whole(u"g", result.g, false);
  reader.whole(u"k", result.k, false);
  reader.whole(u"s", result.s, true);
  reader.whole(u"b", result.b, true);
  reader.whole(u"e", result.e, true);
  reader.whole(u"l", result.l, true);
  reader.whole(u"r", result.r, true);
  reader.whole(u"id", result.id, false);
  reader.whole(u"seq", result.seq, false);
  reader.whole(u"f", result.f, false);
  reader.whole(u"fb", result.fb, false);
  reader.whole(u"fe", result.fe, false);
  reader.boolean(u"m", result.m);
  std::u16string kindName;
  // Asked separately because an absent `tk` and an empty one both leave `kindName` empty. A result
  // with a kind must also have a value.
  const bool hasKind = JsonNode::member(root, u"tk") != nullptr;
  reader.text(u"tk", kindName, false);
  reader.signedWhole(u"tv", result.tv, hasKind);
  reader.text(u"p", result.p, true);
  reader.text(u"x", result.x, false);
  if (reader.failed()) return reader.refusal();

  const bool hasGroup = JsonNode::member(root, u"g") != nullptr;
  const bool hasStep = JsonNode::member(root, u"k") != nullptr;
  // Without `tk` the kind is none. A file that spells out none is refused below, as the writer
  // leaves the member out in that case.
  const auto kind = hasKind ? timeKindByName(kindName) : std::optional<TimeKind>(TimeKind::none);
  std::u16string_view fault;
  // With 3 sources, 0 to 2 are valid. This chain runs only after all members were read without a
  // fault, and it reports the first problem it meets.
  if (result.s >= sourceCount) {
    fault = u"a result names a source that is not in the header";
  } else if (result.e < result.b) {
    // Equal ends are accepted: 10 to 10 is an empty range, while 10 to 9 is refused.
    fault = u"a result's range is reversed";
  } else if (!kind || (hasKind && *kind == TimeKind::none)) {
    fault = u"a result's time kind is unknown";
  } else if (hasGroup != hasStep || result.k >= kSavedStepLimit) {
    // `g` and `k` must be both present or both absent, and a `k` of 8 or more is refused.
    fault = u"a member names no possible sequence step";
  }
  if (!fault.empty()) return Refusal{std::u16string(fault)};
  result.tk = *kind;
  return result;
}

Checked<SavedSequence> parseSavedSequence(std::u16string_view line) {
  const std::optional<JsonNode> parsed = parseSavedObject(line, kSavedSequenceLimits);
  if (!parsed) {
    return Refusal{u"a sequence is not a JSON object"};
  }
  const JsonNode& root = *parsed;
  SavedMemberReader reader(root, u"sequence");
  SavedSequence sequence;
  // The times are read as unsigned numbers up to the signed maximum. Negative ones are refused
  // that way, and the casts below keep the value.
  constexpr auto kTickBound = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  reader.known(kSavedSequenceMembers);
  reader.whole(u"q", sequence.q, true);
  reader.whole(u"t0", kTickBound, start, true);
  reader.whole(u"t1", kTickBound, end, true);
  // After a failed read either number may still be 0, so they are compared only when both were
  // read. Equal times are accepted.
  if (!reader.failed() && end < start) reader.fail(u"a sequence ends before it starts");
  if (reader.failed()) return reader.refusal();
  sequence.t0 = static_cast<std::int64_t>(start);
  sequence.t1 = static_cast<std::int64_t>(end);
  if (const JsonNode* keys = JsonNode::member(root, u"c")) {
    // Up to four values are allowed, and an empty list gives the same record as no list.
    if (keys->kind != JsonKind::Array || keys->children.size() > kSavedMaxKeys) {
      return Refusal{u"a sequence's correlation values are not a short list"};
    }
    for (const JsonNode& key : keys->children) {
      if (key.kind != JsonKind::String) {
        return Refusal{u"a correlation value must be text"};
      }
      sequence.c.push_back(key.text);
    }
  }
  return sequence;
}

}  // namespace qv
