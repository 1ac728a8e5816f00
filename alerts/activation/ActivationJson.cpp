/*
 * Turns activation settings and on-fire lists into JSON and back, refusing with the first problem
 * met. Reading goes from the parsed node through member checks and name tables into the structs,
 * while a schedule is handed on as its slice of the source text. parseActivation itself only asks
 * that a scheduled base has a window; parseActivationText adds validateSchedule for that base.
 * On-fire entries are read one at a time and then checked together by validateOnFire, which also
 * serves lists built in memory.
 */
#include "alerts/activation/ActivationJson.h"

#include "alerts/activation/ScheduleJson.h"
#include "core/base/Format.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonWriter.h"

namespace qv {

namespace {

constexpr std::size_t kMaxTargetIdLength = 64;
constexpr std::u16string_view kActivationMembers[] = {u"base", u"schedule", u"heavyApproved"};
constexpr std::u16string_view kOnFireMembers[] = {u"target", u"id", u"durationMs"};
// The order must follow the enumeration's values, because writing indexes this table by value and
// reading casts the index back: scheduled is 1 and so the second name. The same holds for the
// target names.
constexpr std::u16string_view kBaseNames[] = {u"always", u"scheduled", u"whenActivated"};
constexpr std::u16string_view kTargetNames[] = {u"alert", u"monitor"};

// Matches the name exactly, case included. Unlike indexedNameOf, it has no fallback to the first
// entry, so an unknown name is reported instead of being read as a default.
template <typename Enum, std::size_t N>
std::optional<Enum> enumByName(const std::u16string_view (&names)[N], std::u16string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

// On false the problem is in faults and the activation may be half filled, so the caller must drop
// it. The range, the id length and duplicates are left to validateOnFire.
bool readOnFireEntry(const JsonNode& entry, OnFireActivation& activation, json::FieldFaults& faults) {
  std::u16string target;
  std::uint64_t duration = 0;
  if (!faults.pass(json::checkObjectMembers(entry, kOnFireMembers, u"activation")) ||
      !faults.read(target, requireJsonText(entry, u"target", true)) ||
      !faults.read(activation.id, requireJsonText(entry, u"id", true)) ||
      !faults.read(duration, readJsonIntegerField(entry, u"durationMs", true))) {
    return false;
  }
  const auto kind = parseActivationTarget(target);
  if (!kind) return faults.noteFirstFieldError(u"unknown target \"" + target + u"\" (alert, monitor)");
  activation.target = *kind;
  // Above the bound the value is kept just past it, so the check refuses it without overflowing.
  activation.durationMs = duration > static_cast<std::uint64_t>(kMaxOnFireDurationMs)
                              ? kMaxOnFireDurationMs + 1
                              : static_cast<std::int64_t>(duration);
  return true;
}

}  // namespace

std::u16string_view activationBaseName(ActivationBase base) {
  return indexedNameOf(kBaseNames, base);
}
std::u16string_view activationTargetName(ActivationTarget target) {
  return indexedNameOf(kTargetNames, target);
}
std::optional<ActivationBase> parseActivationBase(std::u16string_view name) {
  return enumByName<ActivationBase>(kBaseNames, name);
}
std::optional<ActivationTarget> parseActivationTarget(std::u16string_view name) {
  return enumByName<ActivationTarget>(kTargetNames, name);
}

Checked<Activation> parseActivation(const JsonNode& node, std::u16string_view source) {
  if (auto members = json::checkObjectMembers(node, kActivationMembers, u"activation"); !members)
    return members.refusal();
  json::FieldFaults faults;
  std::u16string baseName;
  Activation activation;
  if (!faults.read(baseName, requireJsonText(node, u"base", true)) ||
      !faults.read(activation.heavyApproved, readJsonBoolField(node, u"heavyApproved"))) {
    return faults.refusal();
  }
  const auto base = parseActivationBase(baseName);
  if (!base) return Refusal{u"activation: unknown \"base\" \"" + baseName + u"\""};
  activation.base = *base;
  // Read for each base, not just scheduled: a schedule kept under another base survives reading
  // and writing, and a malformed one refuses the whole activation there too.
  if (const JsonNode* schedule = JsonNode::find(&node, u"schedule")) {
    // The offsets count from the start of source, so it must be the very text the node came from.
    // Without this test, a start past the text would make substr throw, and an end before the
    // start would wrap the length. A value from 20 to 50 gives a slice of 30 characters.
    if (schedule->valueStart > schedule->valueEnd || schedule->valueEnd > source.size())
      return Refusal{u"activation: unreadable \"schedule\""};
    auto read = parseSchedule(source.substr(schedule->valueStart, schedule->valueEnd - schedule->valueStart));
    if (!read) return Refusal{u"activation: " + read.problem()};
    activation.schedule = std::move(*read);
  }
  if (activation.base == ActivationBase::scheduled && scheduleIsEmpty(activation.schedule))
    return Refusal{u"activation: a scheduled base needs at least one window"};
  return activation;
}

Checked<Activation> parseActivationText(std::u16string_view text) {
  const JsonParseResult parsed = parseJson(text, kDefaultJsonLimits);
  std::u16string error;
  Activation activation;
  if (!parsed.node || parsed.node->kind != JsonKind::Object) {
    error = u"activation: an object expected";
  } else if (auto read = parseActivation(*parsed.node, text); !read) {
    error = read.problem();
  } else {
    activation = std::move(*read);
    // The schedule matters only to the scheduled base, so one kept under another base is not put
    // through validateSchedule here.
    if (activation.base == ActivationBase::scheduled) {
      if (Checked<void> schedule = validateSchedule(activation.schedule); !schedule)
        error = u"activation: " + schedule.problem();
    }
  }
  // An empty error is the mark of success, so a branch that fails must leave text in it.
  if (error.empty()) return activation;
  return Refusal{std::move(error)};
}

// An always base with no window and no approval gives just {"base":"always"}.
std::u16string activationJson(const Activation& activation) {
  std::u16string out = u"{\"base\":";
  json::appendQuoted(out, activationBaseName(activation.base));
  if (!scheduleIsEmpty(activation.schedule)) out += u",\"schedule\":" + writeSchedule(activation.schedule);
  if (activation.heavyApproved) out += u",\"heavyApproved\":true";
  out += u'}';
  return out;
}

void writeActivationMember(JsonWriter& writer, const Activation& activation) {
  writer.key(u"activation");
  // The object is already JSON text, so it is appended raw; written as a text member it would be
  // quoted and escaped.
  writer.text += activationJson(activation);
}

Checked<std::vector<OnFireActivation>> parseOnFireList(std::u16string_view text) {
  const JsonParseResult parsed = parseJson(text, kDefaultJsonLimits);
  json::FieldFaults faults;
  std::vector<OnFireActivation> list;
  // The count is tested before an entry is read: nine entries refuse the list, which is not cut to
  // eight.
  if (!parsed.node || parsed.node->kind != JsonKind::Array ||
      parsed.node->children.size() > kMaxOnFireActivations) {
    faults.noteFirstFieldError(format(u"a list of at most {} activations", kMaxOnFireActivations));
  } else {
    for (const JsonNode& entry : parsed.node->children) {
      OnFireActivation activation;
      if (!readOnFireEntry(entry, activation, faults)) break;
      list.push_back(std::move(activation));
    }
    // This also runs on the partial list left by a break, but its refusal counts only when no
    // entry failed, so the entry's own problem is the one reported.
    if (Checked<void> usable = validateOnFire(list); !faults.any() && !usable)
      faults.noteFirstFieldError(usable.problem());
  }
  if (!faults.any()) return list;
  return Refusal{u"onFire: " + faults.first()};
}

Checked<void> validateOnFire(const std::vector<OnFireActivation>& list) {
  if (list.size() > kMaxOnFireActivations) {
    return Refusal{format(u"An alert activates at most {} targets", kMaxOnFireActivations)};
  }
  for (std::size_t n = 0; n < list.size(); ++n) {
    const OnFireActivation& entry = list[n];
    // The length counts UTF-16 units, so a character outside the basic plane takes two of the 64.
    if (entry.id.empty() || entry.id.size() > kMaxTargetIdLength) {
      return Refusal{format(u"Activation {}: name the alert or monitor it activates", n + 1)};
    }
    // As an unsigned value a negative duration becomes huge and fails the upper bound: -1 turns
    // into 18,446,744,073,709,551,615.
    const auto duration = static_cast<std::uint64_t>(entry.durationMs);
    // 0 passes as until revoked. 59,999 is refused, while 60,000 and 604,800,000 themselves pass.
    if (duration != 0 && (duration < static_cast<std::uint64_t>(kMinOnFireDurationMs) ||
                          duration > static_cast<std::uint64_t>(kMaxOnFireDurationMs))) {
      return Refusal{format(u"Activation {}: a duration is 1 minute to 7 days, or until revoked", n + 1)};
    }
    // Kind and id count together, so an alert and a monitor may share an id. With at most 8
    // entries this takes no more than 28 comparisons.
    for (std::size_t earlier = 0; earlier < n; ++earlier) {
      if (list[earlier].target == entry.target && list[earlier].id == entry.id) {
        return Refusal{format(u"Activation {}: that target is activated twice", n + 1)};
      }
    }
  }
  return {};
}

std::u16string writeOnFireList(const std::vector<OnFireActivation>& list) {
  std::u16string out = u"[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += u',';
    out += u"{\"target\":";
    json::appendQuoted(out, activationTargetName(list[i].target));
    out += u",\"id\":";
    json::appendQuoted(out, list[i].id);
    // The last two braces of the format stand for one, which closes the entry: 60000 ends it as
    // "durationMs":60000}. A negative duration comes out as 0, which reads back as until revoked,
    // so a list should pass validateOnFire before it is written.
    out += format(u",\"durationMs\":{}}}", list[i].durationMs < 0 ? 0 : list[i].durationMs);
  }
  out += u']';
  return out;
}

}  // namespace qv
