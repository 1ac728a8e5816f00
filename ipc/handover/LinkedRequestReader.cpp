/*
 * Turns the JSON bytes of a hand-over request or a window list into checked structures. Both entry
 * points test the byte size, parse, compare the member names with a table and then read member by
 * member. The helpers share one FieldFaults and return a default after a fault, so reading can go
 * on. verdict decides at the end whether the caller gets the value or the refusal, so a partly
 * read structure never gets out.
 */
#include <algorithm>
#include <limits>

#include "core/base/Format.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonParser.h"
#include "core/text/find/CharClass.h"
#include "core/text/utf/Utf.h"
#include "ipc/handover/LinkedRequestText.h"
#include "ipc/message/IpcLimits.h"

namespace qv {
namespace {

constexpr std::size_t kMaxKindUnits = 16;
constexpr std::uint64_t kMaxVersion = 1000;
// One more than kMaxLinkedPeers, since the list names the main window as well as the linked ones.
constexpr std::size_t kMaxListedWindows = 33;
constexpr std::int64_t kMaxScreenCoordinate = 100000;
// Stands for a missing caret, because 0 is itself a possible position.
constexpr std::uint64_t kNoCaret = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kMaxTicks = std::numeric_limits<std::int64_t>::max();

// A member added to the writer has to be added here too, as this table is what the object is
// checked against.
constexpr std::u16string_view kRequestMembers[] = {u"version",   u"group",  u"instance",      u"parent",
                                                   u"parentPid", u"active", u"copyViewState", u"placeX",
                                                   u"placeY",    u"sources"};
constexpr std::u16string_view kSourceMembers[] = {u"kind",   u"path",   u"format", u"caret",
                                                  u"volume", u"fileId", u"size",   u"timeKind",
                                                  u"time",   u"paused", u"wrap"};
constexpr std::u16string_view kListMembers[] = {u"windows"};
constexpr std::u16string_view kWindowMembers[] = {u"instance", u"window", u"primary", u"title"};

// A text member of at most `maxUnits`, not empty when required.
std::u16string textMember(const JsonNode& object, std::u16string_view name, std::u16string_view context,
                          std::size_t maxUnits, bool required, json::FieldFaults& faults) {
  const JsonNode* member = JsonNode::member(object, name);
  if (member == nullptr) {
    if (required) faults.noteFirstFieldError(format(u"{}: no \"{}\"", context, name));
    return {};
  }
  // The length counts UTF-16 units. An optional member may be present but empty, and the caller
  // then sees the same as for a missing one.
  if (member->kind != JsonKind::String || member->text.size() > maxUnits ||
      (required && member->text.empty())) {
    faults.noteFirstFieldError(
        format(u"{}: \"{}\" must be text of 1 to {} characters", context, name, maxUnits));
    return {};
  }
  return member->text;
}

// Works on the number's own text, so a fraction or an exponent such as 1.5 or 1e3 is refused and
// not rounded. "-250" loses its sign, adds up to 250 and is negated at the end.
std::optional<std::int32_t> readScreenCoordinate(const JsonNode& member) {
  std::u16string_view digits = member.text;
  const bool negative = digits.starts_with(u'-');
  if (negative) digits.remove_prefix(1);
  // The cap of seven digits comes before the loop and keeps the sum below 10,000,000, so it cannot
  // overflow however long the number is.
  if (member.kind != JsonKind::Number || digits.size() > 7 || !isAsciiDigits(digits)) return std::nullopt;
  std::int64_t value = 0;
  for (const char16_t c : digits) value = value * 10 + (c - u'0');
  // Tested on the value without its sign, so the range is the same on both sides: -100000 to
  // 100000.
  if (value > kMaxScreenCoordinate) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -value : value);
}

// Parses the UTF-8 bytes as JSON with the limits of stored files; the root or nothing.
std::optional<JsonNode> parseRoot(std::string_view bytes, json::FieldFaults& faults) {
  JsonParseResult parsed = parseJson(utf8ToUtf16(bytes), kDefaultJsonLimits);
  if (!parsed.node) {
    faults.noteFirstFieldError(u"not JSON: " + parsed.error);
    return std::nullopt;
  }
  return std::move(parsed.node);
}

void readPlacement(const JsonNode& root, LinkedGroupRequest& request, json::FieldFaults& faults) {
  const JsonNode* x = JsonNode::member(root, u"placeX");
  const JsonNode* y = JsonNode::member(root, u"placeY");
  // One coordinate without the other is a fault; neither of them simply means that no placement
  // was asked for.
  if ((x == nullptr) != (y == nullptr)) {
    faults.noteFirstFieldError(u"request: a placement needs placeX and placeY");
    return;
  }
  if (x == nullptr) return;
  const auto px = readScreenCoordinate(*x);
  const auto py = readScreenCoordinate(*y);
  if (!px) faults.noteFirstFieldError(u"request: \"placeX\" must be a screen coordinate");
  if (!py) faults.noteFirstFieldError(u"request: \"placeY\" must be a screen coordinate");
  if (px && py) request.placement = std::make_pair(*px, *py);
}

// `number` counts from 1 and serves the messages alone, so the first entry is called "source 1".
LinkedSource readSource(const JsonNode& node, std::size_t number, json::FieldFaults& faults) {
  const std::u16string context = format(u"source {}", number);
  LinkedSource source;
  if (!faults.pass(json::checkObjectMembers(node, kSourceMembers, context))) return source;
  const std::u16string kind = textMember(node, u"kind", context, kMaxKindUnits, true, faults);
  source.path = textMember(node, u"path", context, kIpcMaxPathUnits, true, faults);
  source.format = textMember(node, u"format", context, kIpcMaxFormatKeyUnits, false, faults);
  // kNoCaret is both the upper bound and the default, so a missing caret comes back as the marker
  // and is filtered out below. A caret written with that very value also reads as none.
  const auto caret = faults.take(json::memberWholeNumberUpTo(node, u"caret", context, kNoCaret, kNoCaret));
  const auto volume = faults.take(json::memberWholeNumberUpTo(node, u"volume", context, kNoCaret, 0));
  const std::u16string fileId = textMember(node, u"fileId", context, kIpcIdUnits, false, faults);
  source.size = faults.take(json::memberWholeNumberUpTo(node, u"size", context, kNoCaret, 0)).value_or(0);
  const std::u16string timeKind = textMember(node, u"timeKind", context, kMaxKindUnits, false, faults);
  // The bound lets the value be cast to a signed 64-bit number below without overflow.
  const auto ticks = faults.take(json::memberWholeNumberUpTo(node, u"time", context, kMaxTicks, 0));
  source.paused = faults.take(json::readBoolMember(node, u"paused", context, false)).value_or(false);
  source.wrap = faults.take(json::readBoolMember(node, u"wrap", context, false)).value_or(false);

  // A kind that is missing or not text was already noted by textMember, so the other branch
  // reports just text that is neither of the two names.
  if (kind == u"file" || kind == u"eventlog") {
    source.kind = kind == u"eventlog" ? 1 : 0;
  } else if (JsonNode::member(node, u"kind") != nullptr &&
             JsonNode::member(node, u"kind")->kind == JsonKind::String) {
    faults.noteFirstFieldError(format(u"{}: unknown kind \"{}\"", context, kind));
  }
  if (caret && *caret != kNoCaret) source.caret = *caret;
  // The file id decides whether there is an identity: a volume without it is ignored, and an id
  // without a volume gets volume 0.
  if (!fileId.empty()) {
    // Must come before the decoding loop, which takes two digits per byte by index and tests
    // neither length nor characters.
    if (!isIpcId(fileId)) {
      faults.noteFirstFieldError(context + u": \"fileId\" must be 32 hex digits");
    } else {
      LinkedFileIdentity identity;
      identity.volume = volume.value_or(0);
      // Digits 2i and 2i + 1 form byte i, high half first: "a3" gives 10 << 4 | 3 = 163.
      for (std::size_t i = 0; i < identity.fileId.size(); ++i)
        identity.fileId[i] =
            static_cast<std::uint8_t>(hexDigitValue(fileId[2 * i]) << 4 | hexDigitValue(fileId[2 * i + 1]));
      source.identity = identity;
    }
  }
  if (!timeKind.empty()) {
    constexpr std::u16string_view kTimeKinds[] = {u"instant", u"local", u"timeOfDay"};
    const auto found = std::find(std::begin(kTimeKinds), std::end(kTimeKinds), timeKind);
    if (found == std::end(kTimeKinds)) {
      faults.noteFirstFieldError(format(u"{}: unknown timeKind \"{}\"", context, timeKind));
    } else {
      // Kinds are numbered from 1, so "local" at position 1 becomes 2. The order has to agree with
      // the table in the writer. A known timeKind without a time gets 0 ticks, while a time
      // without a timeKind is dropped.
      source.time = LinkedSourceTime{static_cast<std::uint8_t>(found - std::begin(kTimeKinds) + 1),
                                     static_cast<std::int64_t>(ticks.value_or(0))};
    }
  }
  return source;
}

void readSources(const JsonNode& root, LinkedGroupRequest& request, json::FieldFaults& faults) {
  const JsonNode* sources = JsonNode::member(root, u"sources");
  if (sources == nullptr || sources->kind != JsonKind::Array) {
    faults.noteFirstFieldError(u"request: no \"sources\" list");
    return;
  }
  // Refused before the loop, so no source of an overlong list is read.
  if (sources->children.size() > kMaxLinkedSources) {
    faults.noteFirstFieldError(format(u"request: more than {} sources", kMaxLinkedSources));
    return;
  }
  for (std::size_t i = 0; i < sources->children.size(); ++i)
    request.sources.push_back(readSource(sources->children[i], i + 1, faults));
}

void verifyRequest(const JsonNode& root, LinkedGroupRequest& request, json::FieldFaults& faults) {
  if (!faults.pass(json::checkObjectMembers(root, kRequestMembers, u"request"))) return;
  const auto version = faults.take(json::memberWholeNumberUpTo(root, u"version", u"request", kMaxVersion, 0));
  // A missing version reads as 0 and is therefore refused here as well.
  if (version && *version != 1)
    faults.noteFirstFieldError(format(u"request version {} is not known to this Varnek (1)", *version));
  request.group = textMember(root, u"group", u"request", kIpcIdUnits, true, faults);
  request.instance = textMember(root, u"instance", u"request", kIpcIdUnits, true, faults);
  request.parent = textMember(root, u"parent", u"request", kIpcIdUnits, true, faults);
  // The bound is the largest 32-bit value, so the cast loses nothing.
  request.parentPid = static_cast<std::uint32_t>(
      faults.take(json::memberWholeNumberUpTo(root, u"parentPid", u"request", 4294967295u, 0)).value_or(0));
  request.active =
      faults.take(json::memberWholeNumberUpTo(root, u"active", u"request", kMaxLinkedSources, 0)).value_or(0);
  request.copyViewState =
      faults.take(json::readBoolMember(root, u"copyViewState", u"request", false)).value_or(false);
  // textMember has limited just the length of the ids; their form is tested here.
  if (!isIpcId(request.group) || !isIpcId(request.instance) || !isIpcId(request.parent))
    faults.noteFirstFieldError(u"request: an id is not a Varnek instance id");
  readPlacement(root, request, faults);
  readSources(root, request, faults);
  // Has to follow readSources, which supplies the count. An index past the end is no fault but
  // falls back to the first source: active 5 with 3 sources becomes 0. With no sources it is 0
  // too, so a user of it must still test for an empty list.
  if (request.active >= request.sources.size()) request.active = 0;
}

template <typename T>
Checked<T> verdict(T value, const json::FieldFaults& faults) {
  // A single fault anywhere outweighs the value, which is then dropped whole.
  if (!faults.any()) return value;
  return faults.refusal();
}

}  // namespace

Checked<LinkedGroupRequest> readLinkedGroupRequest(std::string_view bytes) {
  json::FieldFaults faults;
  LinkedGroupRequest request;
  // Measured on the raw bytes, so an oversized text is neither converted nor parsed.
  if (bytes.size() > kMaxLinkedRequestBytes) {
    faults.noteFirstFieldError(u"the request is too large");
  } else if (auto root = parseRoot(bytes, faults)) {
    verifyRequest(*root, request, faults);
  }
  return verdict(std::move(request), faults);
}

Checked<std::vector<LinkedWindowInfo>> readLinkedWindowList(std::string_view bytes) {
  json::FieldFaults faults;
  std::vector<LinkedWindowInfo> windows;
  std::optional<JsonNode> root;
  // After this fault root stays empty, which skips the block below and leads straight to verdict.
  if (bytes.size() > kMaxLinkedWindowListBytes) {
    faults.noteFirstFieldError(u"the list is too large");
  } else {
    root = parseRoot(bytes, faults);
  }
  if (root && faults.pass(json::checkObjectMembers(*root, kListMembers, u"windows"))) {
    const JsonNode* list = JsonNode::member(*root, u"windows");
    // An empty array is accepted and gives an empty list.
    if (list == nullptr || list->kind != JsonKind::Array || list->children.size() > kMaxListedWindows) {
      faults.noteFirstFieldError(u"windows: a list of the group's windows is required");
    } else {
      for (const JsonNode& node : list->children) {
        LinkedWindowInfo window;
        if (faults.pass(json::checkObjectMembers(node, kWindowMembers, u"window"))) {
          window.instance = textMember(node, u"instance", u"window", kIpcIdUnits, true, faults);
          window.window = static_cast<std::uint32_t>(
              faults.take(json::memberWholeNumberUpTo(node, u"window", u"window", kIpcMaxWindowNumber, 0))
                  .value_or(0));
          window.primary =
              faults.take(json::readBoolMember(node, u"primary", u"window", false)).value_or(false);
          window.title = textMember(node, u"title", u"window", kIpcMaxTitleUnits, false, faults);
          // Window numbers start at 1, and 0 is also what a missing or unreadable number has
          // become, so one test covers both.
          if (!isIpcId(window.instance) || window.window == 0)
            faults.noteFirstFieldError(u"window: a bad id or number");
        }
        // A faulty window is added as well; that does no harm, because verdict then gives back the
        // refusal in place of the list.
        windows.push_back(std::move(window));
      }
    }
  }
  return verdict(std::move(windows), faults);
}

}  // namespace qv
