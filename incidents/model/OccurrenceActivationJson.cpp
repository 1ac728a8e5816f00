/*
 * Writes an activation, meaning why an alert was running and what its firing started, as one JSON
 * member, and reads that member back. The writer nests two lists in one object through a helper
 * that keeps the writer's comma state right at each bracket. The reader checks the member names
 * first, then the kind and length of both lists, and only then reads the elements in order. The
 * first bad element ends the reading with its message in the caller's FieldFaults. The target may
 * then be partly filled, so a caller must discard it on false.
 */
#include "incidents/model/OccurrenceActivationJson.h"

#include <array>

#include "alerts/activation/ActivationJson.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonNode.h"
#include "core/json/JsonWriter.h"

namespace qv {
namespace {

// The name lists in this group are what the member checks go by: a member added to the writer must
// be added here too, or written records no longer read back.
constexpr std::array<std::u16string_view, 2> kActivationMembers = {u"activeBecause", u"started"};
constexpr std::array<std::u16string_view, 6> kReasonMembers = {u"kind",  u"text",  u"since",
                                                               u"until", u"lease", u"occurrence"};
constexpr std::array<std::u16string_view, 6> kStartedMembers = {u"lease", u"target", u"targetId",
                                                                u"name",  u"until",  u"refused"};

// The text "schedule" stands for the enumerator `window`, so these names must agree with what
// activationReasonKindName writes, not with the enumerator names.
std::optional<ActivationReasonKind> reasonKindOf(std::u16string_view name) {
  if (name == u"always") return ActivationReasonKind::always;
  if (name == u"schedule") return ActivationReasonKind::window;
  if (name == u"lease") return ActivationReasonKind::lease;
  return std::nullopt;
}

bool readReason(const JsonNode& object, ActivationReason& reason, json::FieldFaults& faults) {
  if (!faults.pass(json::checkObjectMembers(object, kReasonMembers, u"activation reason"))) return false;
  std::u16string kind;
  // A nested reader's message gets "activation: " put before it on the way to `faults`; the member
  // check above reports to `faults` directly, without that prefix.
  json::FieldFaults inner;
  if (!inner.read(kind, requireJsonText(object, u"kind", true)))
    return faults.noteFirstFieldError(u"activation: " + inner.first());
  const auto parsed = reasonKindOf(kind);
  if (!parsed) return faults.noteFirstFieldError(u"activation: unknown reason \"" + kind + u"\"");
  reason.kind = *parsed;
  // Lease and occurrence are read without the required flag, because the writer leaves them out
  // when they are empty.
  if (!inner.read(reason.text, requireJsonText(object, u"text")) ||
      !inner.read(reason.since, readJsonUtcTimeField(object, u"since")) ||
      !inner.read(reason.until, readJsonUtcTimeField(object, u"until")) ||
      !inner.read(reason.leaseId, requireJsonText(object, u"lease")) ||
      !inner.read(reason.occurrenceId, requireJsonText(object, u"occurrence")))
    return faults.noteFirstFieldError(u"activation: " + inner.first());
  return true;
}

bool readStarted(const JsonNode& object, StartedActivation& started, json::FieldFaults& faults) {
  if (!faults.pass(json::checkObjectMembers(object, kStartedMembers, u"activation started"))) return false;
  std::u16string target;
  json::FieldFaults inner;
  if (!inner.read(target, requireJsonText(object, u"target", true)))
    return faults.noteFirstFieldError(u"activation: " + inner.first());
  // The text is turned into the enum before the other members are read, so an unknown target is
  // reported ahead of a fault in any of them.
  const auto parsed = parseActivationTarget(target);
  if (!parsed) return faults.noteFirstFieldError(u"activation: unknown target \"" + target + u"\"");
  started.target = *parsed;
  if (!inner.read(started.leaseId, requireJsonText(object, u"lease")) ||
      !inner.read(started.targetId, requireJsonText(object, u"targetId", true)) ||
      !inner.read(started.name, requireJsonText(object, u"name")) ||
      !inner.read(started.until, readJsonUtcTimeField(object, u"until")) ||
      !inner.read(started.refused, requireJsonText(object, u"refused")))
    return faults.noteFirstFieldError(u"activation: " + inner.first());
  return true;
}

}  // namespace

// No length is checked here: the caller must keep to kMaxActiveBecause and kMaxStarted, as a ninth
// started entry would make the reader refuse the whole activation.
void writeOccurrenceActivationJson(JsonWriter& writer, const OccurrenceActivation& activation) {
  // Writes `open`, the body and `close`; the body's first member takes no comma.
  const auto bracketed = [&writer](char16_t open, char16_t close, const auto& body) {
    writer.text += open;
    writer.first = true;
    body();
    writer.text += close;
    // After a closing bracket the enclosing level has a member already, so what follows there
    // needs a comma.
    writer.first = false;
  };
  writer.key(u"activation");
  bracketed(u'{', u'}', [&] {
    writer.key(u"activeBecause");
    bracketed(u'[', u']', [&] {
      for (const ActivationReason& reason : activation.activeBecause) {
        // The comma between elements goes in before the brace; bracketed then resets the state,
        // giving [{...},{...}] with no comma after a brace.
        writer.comma();
        bracketed(u'{', u'}', [&] {
          writer.member(u"kind", activationReasonKindName(reason.kind));
          writer.member(u"text", reason.text);
          writer.timeMember(u"since", reason.since);
          writer.timeMember(u"until", reason.until);
          writer.memberIfNotEmpty(u"lease", reason.leaseId);
          writer.memberIfNotEmpty(u"occurrence", reason.occurrenceId);
        });
      }
    });
    writer.key(u"started");
    bracketed(u'[', u']', [&] {
      for (const StartedActivation& started : activation.started) {
        writer.comma();
        bracketed(u'{', u'}', [&] {
          writer.memberIfNotEmpty(u"lease", started.leaseId);
          writer.member(u"target", activationTargetName(started.target));
          writer.member(u"targetId", started.targetId);
          writer.memberIfNotEmpty(u"name", started.name);
          writer.timeMember(u"until", started.until);
          writer.memberIfNotEmpty(u"refused", started.refused);
        });
      }
    });
  });
}

bool readOccurrenceActivationJson(const JsonNode& object, OccurrenceActivation& activation,
                                  json::FieldFaults& faults) {
  if (!faults.pass(json::checkObjectMembers(object, kActivationMembers, u"activation"))) return false;
  const JsonNode* because = JsonNode::member(object, u"activeBecause");
  // A list over its cap is refused whole rather than shortened, with the same message as a value
  // that is no list. An empty list passes, but a missing one does not.
  if (because == nullptr || because->kind != JsonKind::Array ||
      because->children.size() > OccurrenceActivation::kMaxActiveBecause)
    return faults.noteFirstFieldError(u"activation: \"activeBecause\" must be a list");
  const JsonNode* started = JsonNode::member(object, u"started");
  if (started == nullptr || started->kind != JsonKind::Array ||
      started->children.size() > OccurrenceActivation::kMaxStarted)
    return faults.noteFirstFieldError(u"activation: \"started\" must be a list");
  for (const JsonNode& element : because->children) {
    ActivationReason reason;
    if (!readReason(element, reason, faults)) return false;
    activation.activeBecause.push_back(std::move(reason));
  }
  for (const JsonNode& element : started->children) {
    StartedActivation entry;
    if (!readStarted(element, entry, faults)) return false;
    activation.started.push_back(std::move(entry));
  }
  return true;
}

}  // namespace qv
