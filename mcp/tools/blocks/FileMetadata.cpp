#include "mcp/tools/blocks/FileMetadata.h"

#include "core/ids/Identifier.h"
#include "core/settings/SettingValues.h"
#include "core/time/TimeText.h"
#include "documents/session/DocumentSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/blocks/SourceCapabilities.h"
#include "search/ledger/StorageKind.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

std::string_view fileStateText(LiveStatus status) {
  switch (status) {
    case LiveStatus::Live:
      return "ok";
    case LiveStatus::Missing:
      return "missing";
    case LiveStatus::Offline:
      return "offline";
    case LiveStatus::Unreadable:
      break;
  }
  return "accessLost";
}

std::string_view timeStateText(TimeSpanState state) {
  switch (state) {
    case TimeSpanState::noTimes:
      return "noTimes";
    case TimeSpanState::reading:
      return "indexing";
    case TimeSpanState::partial:
      return "partial";
    case TimeSpanState::complete:
      return "complete";
    case TimeSpanState::notRead:
      break;
  }
  return "notIndexed";
}

std::u16string localText(std::int64_t ticks) {
  std::u16string text = formatIsoUtcMillis(ticks);
  if (!text.empty() && text.back() == u'Z') text.pop_back();
  return text;
}

void writeArchiveMember(JsonOut& out, const CompressedMemberRef& member) {
  out.key("archiveMember").beginObject().member("container", member.archivePath);
  out.member("archiveFormat", archiveFormatName(member.kind));
  out.member("storageKind", storageKindName(storageKindOfArchive(member.kind)));
  if (!member.entry.empty()) out.member("entry", member.entry);
  const std::u16string identity = formatIdShort(member.identity);
  if (!identity.empty()) out.member("containerIdentity", identity);
  out.endObject();
}

void writeTimeRange(JsonOut& out, DocumentSession& session) {
  const TimeSpan span = session.timeSpan(true);
  const TimeIndexBlock& range = span.summary.range;
  out.key("timeRange").beginObject().textMember("state", timeStateText(span.state));
  if (range.countUtc != 0) {
    out.member("absoluteFrom", formatIsoUtcMillis(range.minUtc));
    out.member("absoluteTo", formatIsoUtcMillis(range.maxUtc));
  }
  if (range.countLocal != 0) {
    out.member("localFrom", localText(range.minLocal)).member("localTo", localText(range.maxLocal));
  }
  out.boolMember("complete", span.state == TimeSpanState::complete).endObject();
}

}  // namespace

void writeFileMetadata(JsonOut& out, DocumentSession& session,
                       const InvestigationEnvironment& /*environment*/, const Workspace& workspace) {
  out.key("file").beginObject().member("path", session.path()).member("fileName", session.fileName());
  const std::u16string identity = formatIdShort(session.identity());
  if (!identity.empty()) out.member("fileIdentity", identity);
  if (session.options().archiveMember) writeArchiveMember(out, *session.options().archiveMember);

  out.numberMember("generation", session.generation())
      .numberMember("formatGeneration", session.formatRevision());
  out.member("formatId", session.formatIdText());
  out.member("formatName", formatNameOf(session, workspace.customFormats().get()));
  out.boolMember("formatDetected", !session.viewAsChoice().has_value());
  out.member("encoding", encodingDisplayName(session.encoding())).numberMember("sizeBytes", session.size());
  out.textMember("state", fileStateText(session.liveStatus()));

  out.key("monitoring").beginObject();
  out.member("refresh", pollModeText(workspace.refreshModeOf(session.id()).value_or(RefreshMode{})));
  out.endObject();

  writeTimeRange(out, session);

  // Without a series lookup in this window every file rotates under its own name.
  out.key("rotation").beginObject().textMember("mode", "same-name");
  out.textMember("sameNamePolicy", session.rotationFollowMode() == DocumentSession::kFollowOriginalFile
                                       ? "follow-original"
                                       : "follow-name");
  out.endObject().endObject();
}

}  // namespace qv::mcp::detail
