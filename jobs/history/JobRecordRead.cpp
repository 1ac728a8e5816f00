// The reader of job history lines: a line is taken whole or not at all.

#include <limits>

#include "core/json/JsonMembers.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "jobs/history/JobRecordJson.h"
#include "jobs/joblist/JobText.h"

namespace qv {

namespace {

// Longer node or instance ids refuse the line; they are not cut, since a cut instance would no
// longer match the uid.
constexpr std::size_t kMaxSessionIdUnits = 64;
constexpr std::uint64_t kMaxUint64 = std::numeric_limits<std::uint64_t>::max();

// The members of one object, each checked for its JSON type; `ok` turns false at the first fault, after
// which every read leaves its field as it is.
class RecordReader {
 public:
  // Keeps a reference to the node, so the parsed document must outlive the reader.
  explicit RecordReader(const JsonNode& object) : object_(object) {}
  bool ok() const { return ok_; }
  void fail() { ok_ = false; }

  // The text, or nothing when absent; a member of another type fails.
  std::optional<std::u16string> text(std::u16string_view name, bool required = false) {
    const JsonNode* node = JsonNode::find(&object_, name);
    if (node == nullptr) {
      if (required) ok_ = false;
      return std::nullopt;
    }
    if (node->kind != JsonKind::String) {
      ok_ = false;
      return std::nullopt;
    }
    return node->text;
  }
  // A member of the wrong type also comes back as empty text, so the caller has to check ok()
  // before it trusts the result.
  std::u16string textOr(std::u16string_view name) { return text(name).value_or(std::u16string()); }
  std::optional<std::uint64_t> number(std::u16string_view name, bool required = false) {
    const JsonNode* node = JsonNode::find(&object_, name);
    if (node == nullptr) {
      if (required) ok_ = false;
      return std::nullopt;
    }
    std::optional<std::uint64_t> value;
    // The parser keeps a number as its text, so the full 64-bit range is read without passing
    // through a double. Text that is not a whole number in range leaves the value empty and fails
    // the reader.
    if (node->kind == JsonKind::Number) value = parseWholeNumberText(node->text, kMaxUint64);
    if (!value) ok_ = false;
    return value;
  }
  std::int64_t time(std::u16string_view name) {
    const std::optional<std::u16string> value = text(name);
    // Zero stands for a time that was never set. The writer leaves out ticks of zero or less, so
    // absence is normal here, while text that does not parse fails the line.
    if (!value || value->empty()) return 0;
    const std::optional<std::int64_t> ticks = parseUtcTimeText(*value);
    if (!ticks) ok_ = false;
    return ticks.value_or(0);
  }
  // The object member; null when absent, a failure when of another type.
  const JsonNode* object(std::u16string_view name, bool required = false) {
    const JsonNode* node = JsonNode::find(&object_, name);
    if (node == nullptr) {
      if (required) ok_ = false;
      return nullptr;
    }
    if (node->kind != JsonKind::Object) {
      ok_ = false;
      return nullptr;
    }
    return node;
  }

 private:
  const JsonNode& object_;
  bool ok_ = true;
};

// Fails both for a missing name and for a name the lookup does not know, and then leaves the value
// untouched. One unknown type or status therefore refuses the whole line.
template <typename Enum>
bool readEnum(std::optional<Enum> (*byName)(std::u16string_view), const std::optional<std::u16string>& name,
              Enum& value) {
  if (!name) return false;
  const std::optional<Enum> parsed = byName(*name);
  if (!parsed) return false;
  value = *parsed;
  return true;
}

// Over-long text is shortened to the limit, counted in UTF-16 units, and does not cost the job its
// line.
std::u16string cutWithoutMarker(std::u16string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// The kind is required here because the writer omits a reference of kind None altogether and never
// writes one without a kind.
bool readRef(const JsonNode& node, JobRef& ref) {
  RecordReader reader(node);
  if (!readEnum(&jobRefKindByName, reader.text(u"kind", true), ref.kind)) return false;
  ref.id = cutWithoutMarker(reader.textOr(u"id"), kJobRefIdLimit);
  ref.name = cutWithoutMarker(reader.textOr(u"name"), kJobRefNameLimit);
  return reader.ok();
}

bool readOrigin(const JsonNode& node, JobOrigin& origin) {
  RecordReader reader(node);
  if (!readEnum(&jobRequesterByName, reader.text(u"kind", true), origin.kind)) return false;
  origin.via = cutWithoutMarker(reader.textOr(u"via"), kJobViaLimit);
  origin.request = cutWithoutMarker(reader.textOr(u"request"), kJobRequestLimit);
  if (const JsonNode* object = reader.object(u"object");
      object != nullptr && !readRef(*object, origin.object))
    return false;
  return reader.ok();
}

bool readScope(const JsonNode& node, JobScope& scope) {
  RecordReader reader(node);
  // The writer leaves out the kind of a scope that has only a summary or path, so an absent kind
  // is looked up as an empty name; such a scope is read only if jobScopeKindByName accepts that.
  if (!readEnum(&jobScopeKindByName, std::optional(reader.textOr(u"kind")), scope.kind)) return false;
  scope.summary = cutWithoutMarker(reader.textOr(u"summary"), kJobScopeSummaryLimit);
  scope.path = cutWithoutMarker(reader.textOr(u"path"), kJobScopePathLimit);
  scope.sources = reader.number(u"sources").value_or(0);
  return reader.ok();
}

bool readWarnings(const JsonNode& object, Job& job) {
  const JsonNode* node = JsonNode::find(&object, u"warnings");
  if (node == nullptr) return true;
  // Too many texts refuse the line, whereas a single text that is too long is only cut.
  if (node->kind != JsonKind::Array || node->children.size() > kJobWarningTexts) return false;
  for (const JsonNode& element : node->children) {
    if (element.kind != JsonKind::String) return false;
    job.warnings.push_back(cutWithoutMarker(element.text, kJobWarningLimit));
  }
  return true;
}

// The uid is stored beside the parts it is made of, and both must agree: instance "ab12" with
// number 7 needs the uid "ab12-7". A number of zero is refused, as it marks a job without a
// durable number.
bool readIdentity(RecordReader& reader, Job& job) {
  const std::optional<std::u16string> uid = reader.text(u"uid", true);
  job.node = reader.textOr(u"node");
  job.instance = reader.textOr(u"instance");
  job.number = reader.number(u"number", true).value_or(0);
  // This check comes before the uid is dereferenced below: a missing uid has already failed the
  // reader.
  if (!reader.ok() || job.number == 0) return false;
  if (job.node.size() > kMaxSessionIdUnits || job.instance.size() > kMaxSessionIdUnits) return false;
  return *uid == jobUid(job);
}

bool readState(RecordReader& reader, const JsonNode& object, Job& job) {
  if (!readEnum(&jobTypeByName, reader.text(u"type", true), job.type)) return false;
  if (!readEnum(&jobStatusByName, reader.text(u"status", true), job.status)) return false;
  if (const JsonNode* interrupted = JsonNode::find(&object, u"interrupted"); interrupted != nullptr) {
    if (interrupted->kind != JsonKind::Boolean) return false;
    job.interrupted = interrupted->text == u"true";
  }
  const std::optional<std::u16string> lastKnown = reader.text(u"lastKnownState");
  // The last known state is required only for an interrupted job. Without that flag its name is
  // not looked up, though a member that is not a string still fails the line.
  if (job.interrupted && !readEnum(&jobStatusByName, lastKnown, job.lastKnownState)) return false;
  return reader.ok();
}

bool readTexts(RecordReader& reader, Job& job) {
  job.title = cutWithoutMarker(reader.textOr(u"title"), kJobTitleLimit);
  job.description = cutWithoutMarker(reader.textOr(u"description"), kJobDescriptionLimit);
  // Only the exact word "given" counts; an absent or different source reads as generated.
  job.descriptionGiven = reader.text(u"descriptionSource") == std::optional<std::u16string>(u"given");
  job.outcome = cutWithoutMarker(reader.textOr(u"outcome"), kJobOutcomeLimit);
  const std::uint64_t count = reader.number(u"warningCount").value_or(0);
  // A count beyond 32 bits is held at the largest value, since a plain cast would wrap: 4294967296
  // would become 0.
  job.warningCount = count > std::numeric_limits<std::uint32_t>::max()
                         ? std::numeric_limits<std::uint32_t>::max()
                         : static_cast<std::uint32_t>(count);
  return reader.ok();
}

bool readLinks(RecordReader& reader, Job& job) {
  const JsonNode* origin = reader.object(u"origin", true);
  if (origin == nullptr || !readOrigin(*origin, job.origin)) return false;
  if (const JsonNode* scope = reader.object(u"scope"); scope != nullptr && !readScope(*scope, job.scope))
    return false;
  if (const JsonNode* result = reader.object(u"result"); result != nullptr && !readRef(*result, job.result))
    return false;
  return reader.ok();
}

}  // namespace

std::optional<Job> readJobRecordJson(std::string_view line) {
  // The size is checked before the conversion and the parse, so an oversized line costs no more
  // than this comparison.
  if (line.empty() || line.size() > kMaxJobRecordBytes) return std::nullopt;
  const JsonParseResult parsed = parseJson(utf8ToUtf16(line), kDefaultJsonLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object) return std::nullopt;
  const JsonNode& object = *parsed.node;
  RecordReader reader(object);
  // A missing or malformed version gives an empty optional, which also differs from the constant,
  // so this one comparison refuses both cases.
  if (reader.number(u"v", true) != kJobRecordVersion) return std::nullopt;
  Job job;
  if (!readIdentity(reader, job) || !readState(reader, object, job) || !readTexts(reader, job))
    return std::nullopt;
  job.created = reader.time(u"created");
  job.started = reader.time(u"started");
  job.finished = reader.time(u"finished");
  // The three times report a fault only through the reader, so ok() is asked again after them.
  if (!reader.ok() || !readLinks(reader, job) || !readWarnings(object, job)) return std::nullopt;
  // The count must never be below the number of texts, as the exporters work out the unseen rest
  // from it. Two texts with a count of 0 raise it to 2; the cast is harmless because readWarnings
  // has bounded the list.
  if (job.warnings.size() > job.warningCount)
    job.warningCount = static_cast<std::uint32_t>(job.warnings.size());
  // Progress is not stored. A completed job gets full progress, and the others get -1, a negative
  // value that writeJobJson treats as unknown.
  job.progress = job.status == JobStatus::Completed ? 1.0 : -1.0;
  return job;
}

}  // namespace qv
