/*
 * Builds a job's history line in one UTF-16 buffer and converts it to UTF-8 at the end. The top
 * object and the nested ones append to that same string, so a parent writes the key, then the
 * child opens, fills and closes before the parent writes again. Empty optional members are left
 * out, and readJobRecordJson takes their absence as the default. Keys and enum names must stay in
 * step with that reader, which refuses a whole line over one bad member.
 */
#include "jobs/history/JobRecordJson.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include "core/json/JsonEscape.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "jobs/history/JobJsonObject.h"

namespace qv {

namespace {

void writeRef(std::u16string& out, std::u16string_view name, const JobRef& ref, JobTextRedactor& redactor,
              JobJsonObject& parent) {
  if (ref.kind == JobRefKind::None) return;
  parent.key(name);
  JobJsonObject object(out);
  object.text(u"kind", jobRefKindName(ref.kind));
  object.textIfAny(u"id", redactor.redact(ref.id));
  object.textIfAny(u"name", redactor.redact(ref.name));
  object.close();
}

// Written for every job, even when only the kind is known, because readLinks refuses a line
// without an origin.
void writeOrigin(std::u16string& out, const JobOrigin& origin, JobTextRedactor& redactor,
                 JobJsonObject& parent) {
  parent.key(u"origin");
  JobJsonObject object(out);
  object.text(u"kind", jobRequesterName(origin.kind));
  object.textIfAny(u"via", origin.via);
  writeRef(out, u"object", origin.object, redactor, object);
  object.textIfAny(u"request", origin.request);
  object.close();
}

void writeScope(std::u16string& out, const JobScope& scope, JobTextRedactor& redactor,
                JobJsonObject& parent) {
  // The source count alone does not make a scope: with no kind, summary or path, a count of 3 is
  // dropped with the rest.
  if (scope.kind == JobScopeKind::None && scope.summary.empty() && scope.path.empty()) return;
  parent.key(u"scope");
  JobJsonObject object(out);
  if (scope.kind != JobScopeKind::None) object.text(u"kind", jobScopeKindName(scope.kind));
  object.textIfAny(u"summary", redactor.redact(scope.summary));
  object.textIfAny(u"path", redactor.redact(scope.path));
  if (scope.sources != 0) object.number(u"sources", scope.sources);
  object.close();
}

void writeDescription(const Job& job, JobTextRedactor& redactor, bool keepSearchText, JobJsonObject& object) {
  if (job.description.empty()) return;
  // The source is written as generated even if the user gave the text, because the fixed notice is
  // not the user's; the job reads back with descriptionGiven false.
  if (job.type == JobType::Search && !keepSearchText) {
    object.text(u"description", kSearchTextNotKept);
    object.text(u"descriptionSource", u"generated");
    return;
  }
  object.text(u"description", redactor.redact(job.description));
  object.text(u"descriptionSource", job.descriptionGiven ? u"given" : u"generated");
}

void writeWarnings(std::u16string& out, const Job& job, JobTextRedactor& redactor, JobJsonObject& object) {
  if (job.warningCount == 0) return;
  // The count may be larger than the number of texts kept, so it is written on its own: 12
  // warnings with no kept text give a warningCount of 12 and no array.
  object.number(u"warningCount", job.warningCount);
  if (job.warnings.empty()) return;
  object.key(u"warnings");
  out.push_back(u'[');
  for (std::size_t i = 0; i < job.warnings.size(); ++i) {
    if (i != 0) out.push_back(u',');
    out.push_back(u'"');
    json::appendEscapedUtf16(out, redactor.redact(job.warnings[i]), json::kStoredTextEscapes);
    out.push_back(u'"');
  }
  out.push_back(u']');
}

}  // namespace

// Instance "ab12" and number 7 give "ab12-7"; without an instance the result is "7". readIdentity
// rebuilds this text and compares it, so a change of form makes lines already on disk unreadable.
std::u16string jobUid(const Job& job) {
  std::u16string uid = job.instance;
  if (!uid.empty()) uid.push_back(u'-');
  fmt::format_to(std::back_inserter(uid), u"{}", job.number);
  return uid;
}

std::string writeJobRecordJson(const Job& job, JobTextRedactor& redactor, bool keepSearchText) {
  std::u16string out;
  JobJsonObject object(out);
  // The reader accepts this version only, so raising it makes it refuse the lines written before.
  object.number(u"v", kJobRecordVersion);
  object.text(u"uid", jobUid(job));
  object.textIfAny(u"node", job.node);
  object.textIfAny(u"instance", job.instance);
  object.number(u"number", job.number);
  object.text(u"type", jobTypeName(job.type));
  object.textIfAny(u"title", redactor.redact(job.title));
  writeDescription(job, redactor, keepSearchText, object);
  object.text(u"status", jobStatusName(job.status));
  if (job.interrupted) {
    object.key(u"interrupted");
    out += u"true";
    object.text(u"lastKnownState", jobStatusName(job.lastKnownState));
  }
  object.time(u"created", job.created);
  object.time(u"started", job.started);
  object.time(u"finished", job.finished);
  writeOrigin(out, job.origin, redactor, object);
  writeScope(out, job.scope, redactor, object);
  writeRef(out, u"result", job.result, redactor, object);
  object.textIfAny(u"outcome", redactor.redact(job.outcome));
  writeWarnings(out, job, redactor, object);
  object.close();
  return utf16ToUtf8(out);
}

}  // namespace qv
