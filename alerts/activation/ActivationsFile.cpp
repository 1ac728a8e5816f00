/*
 * Converts leases between memory and a versioned JSON file, and formats single events as history
 * lines. Reading settles the file's kind first, then its version, then the list, and takes each
 * entry through readLease; the first fault ends it, so a caller gets the whole list or a refusal.
 * The writer has to keep to the member and value names that the reader accepts, or a saved file
 * would be refused at the next load. Leases of AI clients are dropped on writing, so a list read
 * back can be shorter than the one written.
 */
#include "alerts/activation/ActivationsFile.h"

#include <iterator>

#include "alerts/activation/ActivationJson.h"
#include "alerts/activation/MonitorsFile.h"
#include "alerts/activation/PrefixedId.h"
#include "core/base/Format.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonObjectWriter.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonWriter.h"
#include "core/time/TimeText.h"

namespace qv {

namespace {

constexpr std::size_t kMaxChain = 5;
constexpr std::u16string_view kActivationsFileMembers[] = {u"kind", u"schemaVersion", u"leases"};
// A member added to the writer belongs here and in readLease as well. The lease's client has no
// name here because it is not stored.
constexpr std::u16string_view kLeaseMembers[] = {
    u"id",        u"key",           u"target",          u"targetId",          u"targetName",
    u"origin",    u"originAlertId", u"originAlertName", u"originAlertNumber", u"originOccurrenceId",
    u"activated", u"expires",       u"chain",           u"resource",          u"state",
    u"reason",    u"ended"};
// Indexed by the value of LeaseState, so the order must stay the same as in the enumeration;
// swapping two names would change the meaning of files already saved.
constexpr std::u16string_view kStateNames[] = {u"active", u"expired", u"revoked", u"refused"};

// The four enumerations are read as text first and converted only once all members have been read.
// On false the lease may be half filled and has to be dropped.
bool readLease(const JsonNode& entry, ActivationLease& lease, json::FieldFaults& faults) {
  std::u16string target;
  std::u16string origin;
  std::u16string resource;
  std::u16string state;
  // The chain stops at the first failure, so the order of the reads decides which problem a file
  // with several is refused for.
  if (!faults.pass(json::checkObjectMembers(entry, kLeaseMembers, u"lease")) ||
      !faults.read(lease.id, requireJsonText(entry, u"id", true)) ||
      !faults.read(lease.key, requireJsonText(entry, u"key", true)) ||
      !faults.read(target, requireJsonText(entry, u"target", true)) ||
      !faults.read(lease.targetId, requireJsonText(entry, u"targetId", true)) ||
      !faults.read(lease.targetName, requireJsonText(entry, u"targetName")) ||
      !faults.read(origin, requireJsonText(entry, u"origin", true)) ||
      !faults.read(lease.originAlertId, requireJsonText(entry, u"originAlertId")) ||
      !faults.read(lease.originAlertName, requireJsonText(entry, u"originAlertName")) ||
      !faults.read(lease.originAlertNumber, readJsonInt32Member(entry, u"originAlertNumber")) ||
      !faults.read(lease.originOccurrenceId, requireJsonText(entry, u"originOccurrenceId")) ||
      !faults.read(lease.activated, readJsonUtcTimeField(entry, u"activated")) ||
      !faults.read(lease.expires, readJsonUtcTimeField(entry, u"expires")) ||
      !faults.read(lease.chain, readJsonTextListField(entry, u"chain", kMaxChain)) ||
      !faults.read(resource, requireJsonText(entry, u"resource", true)) ||
      !faults.read(state, requireJsonText(entry, u"state", true)) ||
      !faults.read(lease.reason, requireJsonText(entry, u"reason")) ||
      !faults.read(lease.ended, readJsonUtcTimeField(entry, u"ended"))) {
    return false;
  }
  const auto targetValue = parseActivationTarget(target);
  const auto originValue = parseLeaseOrigin(origin);
  const auto resourceValue = parseResourceClass(resource);
  const auto stateValue = parseLeaseState(state);
  // An activation time of 0 or less is refused, while expires and ended are not tested: 0 is a
  // valid expires and means until revoked. An id that isPrefixedId does not accept for the letter
  // l is refused here as well.
  if (!targetValue || !originValue || !resourceValue || !stateValue || !isPrefixedId(lease.id, u'l') ||
      lease.activated <= 0) {
    return faults.noteFirstFieldError(
        u"lease " + lease.id + u": unknown target, origin, resource class or state, or no activation time");
  }
  lease.target = *targetValue;
  lease.origin = *originValue;
  lease.resource = *resourceValue;
  lease.state = *stateValue;
  return true;
}

}  // namespace

std::u16string_view leaseStateName(LeaseState state) {
  return indexedNameOf(kStateNames, state);
}

// An unknown name gives nothing, whereas leaseStateName falls back to "active"; a misspelt state
// in a file therefore cannot bring a lease back as active.
std::optional<LeaseState> parseLeaseState(std::u16string_view name) {
  for (std::size_t i = 0; i < std::size(kStateNames); ++i) {
    if (kStateNames[i] == name) return static_cast<LeaseState>(i);
  }
  return std::nullopt;
}

// An AI client's lease is never written, so its origin has no name to read.
std::optional<LeaseOrigin> parseLeaseOrigin(std::u16string_view name) {
  if (name == u"occurrence") return LeaseOrigin::occurrence;
  if (name == u"user") return LeaseOrigin::user;
  // The text "aiClient" ends here too, and readLease then refuses the entry and with it the whole
  // file.
  return std::nullopt;
}

Checked<std::vector<ActivationLease>> readActivationsFile(std::u16string_view text) {
  // The result type is spelled out so that the Refusal is converted to what the function returns;
  // a deduced type would be plain Refusal.
  const auto fail = [](std::u16string problem) -> Checked<std::vector<ActivationLease>> {
    return Refusal{std::move(problem)};
  };
  const JsonParseResult parsed = parseJson(text, kDefaultJsonLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object) {
    return fail(u"not an activations file (a JSON object expected)");
  }
  const JsonNode& root = *parsed.node;
  json::FieldFaults faults;
  std::u16string kind;
  std::uint64_t version = 0;
  // The kind is known before the version is read, so another kind of file is named as such.
  if (!faults.pass(json::checkObjectMembers(root, kActivationsFileMembers, u"activations")) ||
      !faults.read(kind, requireJsonText(root, u"kind", true))) {
    return fail(faults.first());
  }
  if (kind != u"varnek.activations") return fail(u"not an activations file");
  if (!faults.read(version, readJsonIntegerField(root, u"schemaVersion", true))) return fail(faults.first());
  // Tested before the leases are looked at, so a file of version 2 is refused for its version and
  // not for members this reader does not know in its entries.
  if (version != 1) {
    return fail(format(u"activations schema version {} is not supported by this Varnek (it reads version 1)",
                       version));
  }
  const JsonNode* list = JsonNode::find(&root, u"leases");
  // A missing list, another kind of value and too many entries share one refusal. 257 leases are
  // refused, not cut to 256.
  if (list == nullptr || list->kind != JsonKind::Array || list->children.size() > kMaxPersistedLeases) {
    return fail(format(u"\"leases\" is a list of at most {}", kMaxPersistedLeases));
  }
  std::vector<ActivationLease> leases;
  for (const JsonNode& entry : list->children) {
    ActivationLease lease;
    // One bad entry discards the leases already read, so a caller never mistakes part of a file
    // for all of it.
    if (!readLease(entry, lease, faults)) return fail(faults.first());
    leases.push_back(std::move(lease));
  }
  return leases;
}

std::u16string writeActivationsFile(const std::vector<ActivationLease>& leases) {
  std::u16string out = u"{\"kind\":\"varnek.activations\",\"schemaVersion\":1,\"leases\":[";
  // A flag and not the position decides on the comma, because leases can be skipped: a client
  // lease followed by two user leases gives two objects with one comma between them, and none in
  // front.
  bool first = true;
  for (const ActivationLease& lease : leases) {
    if (lease.origin == LeaseOrigin::aiClient) continue;
    if (!first) out += u',';
    first = false;
    JsonWriter w;
    w.text = u"{";
    w.member(u"id", lease.id);
    w.member(u"key", lease.key);
    w.member(u"target", activationTargetName(lease.target));
    w.member(u"targetId", lease.targetId);
    w.memberIfNotEmpty(u"targetName", lease.targetName);
    // Client leases are gone by now, so two names are enough, both of them known to
    // parseLeaseOrigin. A further origin would be written as "occurrence" until it is handled
    // here.
    w.member(u"origin", lease.origin == LeaseOrigin::user ? u"user" : u"occurrence");
    w.memberIfNotEmpty(u"originAlertId", lease.originAlertId);
    w.memberIfNotEmpty(u"originAlertName", lease.originAlertName);
    if (lease.originAlertNumber != 0) w.numberMember(u"originAlertNumber", lease.originAlertNumber);
    w.memberIfNotEmpty(u"originOccurrenceId", lease.originOccurrenceId);
    w.timeMember(u"activated", lease.activated);
    w.timeMember(u"expires", lease.expires);
    if (!lease.chain.empty()) w.stringArrayMember(u"chain", lease.chain);
    w.member(u"resource", resourceClassName(lease.resource));
    w.member(u"state", leaseStateName(lease.state));
    w.memberIfNotEmpty(u"reason", lease.reason);
    w.timeMember(u"ended", lease.ended);
    w.text += u'}';
    out += w.text;
  }
  out += u"]}";
  return out;
}

std::string activationEventLine(const ActivationEvent& event) {
  JsonObjectWriter out;
  // A time that is not above 0 counts as unset and is left out, so no line shows a date made from
  // 0; until is treated the same way below.
  if (event.time > 0) out.addText("t", formatTicksIso(event.time));
  out.addText("event", event.event);
  // Kind and id share one text: an alert with the id a1 gives "alert:a1". This and the event name
  // are written even when empty, unlike the optional texts after them.
  out.addText("target", std::u16string(activationTargetName(event.target)) + u":" + event.targetId);
  if (!event.targetName.empty()) out.addText("name", event.targetName);
  if (!event.leaseId.empty()) out.addText("lease", event.leaseId);
  if (!event.origin.empty()) out.addText("origin", event.origin);
  if (!event.occurrenceId.empty()) out.addText("occurrence", event.occurrenceId);
  if (event.until > 0) out.addText("until", formatTicksIso(event.until));
  if (!event.note.empty()) out.addText("note", event.note);
  return out.finish();
}

}  // namespace qv
