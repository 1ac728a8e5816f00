#include "incidents/model/OccurrenceActivationJson.h"

#include <array>

#include "alerts/activation/ActivationJson.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonNode.h"
#include "core/json/JsonWriter.h"

namespace qv {
namespace {

constexpr std::array<std::u16string_view, 2> kActivationMembers = {u"activeBecause", u"started"};
constexpr std::array<std::u16string_view, 6> kReasonMembers = {u"kind",  u"text",  u"since",
                                                               u"until", u"lease", u"occurrence"};
constexpr std::array<std::u16string_view, 6> kStartedMembers = {u"lease", u"target", u"targetId",
                                                                u"name",  u"until",  u"refused"};

bool activationFail(std::u16string& error, std::u16string message) {
  if (error.empty()) error = std::move(message);
  return false;
}

std::optional<ActivationReasonKind> reasonKindOf(std::u16string_view name) {
  if (name == u"always") return ActivationReasonKind::always;
  if (name == u"schedule") return ActivationReasonKind::window;
  if (name == u"lease") return ActivationReasonKind::lease;
  return std::nullopt;
}

bool readReason(const JsonNode& object, ActivationReason& reason, std::u16string& error) {
  if (!json::checkMembers(object, kReasonMembers, u"activation reason", error)) return false;
  std::u16string kind;
  std::u16string inner;
  if (!requireJsonText(object, u"kind", kind, inner, true))
    return activationFail(error, u"activation: " + inner);
  const auto parsed = reasonKindOf(kind);
  if (!parsed) return activationFail(error, u"activation: unknown reason \"" + kind + u"\"");
  reason.kind = *parsed;
  if (!requireJsonText(object, u"text", reason.text, inner) ||
      !readJsonUtcTimeField(object, u"since", reason.since, inner) ||
      !readJsonUtcTimeField(object, u"until", reason.until, inner) ||
      !requireJsonText(object, u"lease", reason.leaseId, inner) ||
      !requireJsonText(object, u"occurrence", reason.occurrenceId, inner))
    return activationFail(error, u"activation: " + inner);
  return true;
}

bool readStarted(const JsonNode& object, StartedActivation& started, std::u16string& error) {
  if (!json::checkMembers(object, kStartedMembers, u"activation started", error)) return false;
  std::u16string target;
  std::u16string inner;
  if (!requireJsonText(object, u"target", target, inner, true))
    return activationFail(error, u"activation: " + inner);
  const auto parsed = parseActivationTarget(target);
  if (!parsed) return activationFail(error, u"activation: unknown target \"" + target + u"\"");
  started.target = *parsed;
  if (!requireJsonText(object, u"lease", started.leaseId, inner) ||
      !requireJsonText(object, u"targetId", started.targetId, inner, true) ||
      !requireJsonText(object, u"name", started.name, inner) ||
      !readJsonUtcTimeField(object, u"until", started.until, inner) ||
      !requireJsonText(object, u"refused", started.refused, inner))
    return activationFail(error, u"activation: " + inner);
  return true;
}

}  // namespace

void writeOccurrenceActivationJson(JsonWriter& writer, const OccurrenceActivation& activation) {
  // Writes `open`, the body and `close`; the body's first member takes no comma.
  const auto bracketed = [&writer](char16_t open, char16_t close, const auto& body) {
    writer.text += open;
    writer.first = true;
    body();
    writer.text += close;
    writer.first = false;
  };
  writer.key(u"activation");
  bracketed(u'{', u'}', [&] {
    writer.key(u"activeBecause");
    bracketed(u'[', u']', [&] {
      for (const ActivationReason& reason : activation.activeBecause) {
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
                                  std::u16string& error) {
  if (!json::checkMembers(object, kActivationMembers, u"activation", error)) return false;
  const JsonNode* because = JsonNode::member(object, u"activeBecause");
  if (because == nullptr || because->kind != JsonKind::Array ||
      because->children.size() > OccurrenceActivation::kMaxActiveBecause)
    return activationFail(error, u"activation: \"activeBecause\" must be a list");
  const JsonNode* started = JsonNode::member(object, u"started");
  if (started == nullptr || started->kind != JsonKind::Array ||
      started->children.size() > OccurrenceActivation::kMaxStarted)
    return activationFail(error, u"activation: \"started\" must be a list");
  for (const JsonNode& element : because->children) {
    ActivationReason reason;
    if (!readReason(element, reason, error)) return false;
    activation.activeBecause.push_back(std::move(reason));
  }
  for (const JsonNode& element : started->children) {
    StartedActivation entry;
    if (!readStarted(element, entry, error)) return false;
    activation.started.push_back(std::move(entry));
  }
  return true;
}

}  // namespace qv
