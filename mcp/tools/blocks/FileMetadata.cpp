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
#include "sources/archive/ArchiveFailure.h"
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

// A source read only in part (an archive or compressed file stopped before its end) says so, as the
// window's "Not read to its end" does; its live state comes first.
std::string_view readStateText(LiveStatus status, ArchiveFailure stopped) {
  if (status != LiveStatus::Live || stopped == ArchiveFailure::None) return fileStateText(status);
  switch (stopped) {
    case ArchiveFailure::SafetyLimit:
      return "limit";
    case ArchiveFailure::Damaged:
      return "damaged";
    default:
      return "cut";
  }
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
  const std::u16string identity = formatId(member.identity);
  if (!identity.empty()) out.member("containerIdentity", identity);
  out.endObject();
}

void writeTimeRange(JsonOut& out, DocumentSession& session) {
  const TimeSpan span = session.timeSpan(true);
  const TimeIndexBlock& range = span.summary.range;
  // The times of what was read are no complete range of a source that was not read to its end.
  const bool cut = session.readStopped() != ArchiveFailure::None;
  const TimeSpanState state =
      cut && span.state == TimeSpanState::complete ? TimeSpanState::partial : span.state;
  out.key("timeRange").beginObject().textMember("state", timeStateText(state));
  if (range.countUtc != 0) {
    out.member("absoluteFrom", formatIsoUtcMillis(range.minUtc));
    out.member("absoluteTo", formatIsoUtcMillis(range.maxUtc));
  }
  if (range.countLocal != 0) {
    out.member("localFrom", localText(range.minLocal)).member("localTo", localText(range.maxLocal));
  }
  out.boolMember("complete", state == TimeSpanState::complete).endObject();
}

std::string_view effectiveRefresh(const FileWatchProbe& probe, const RefreshMode& refresh, bool offline) {
  if (offline) return "offline";
  if (refresh.kind == RefreshKind::Event && probe.eventModeWithoutNotice) return "none";
  if (probe.polls &&
      (refresh.kind == RefreshKind::Poll || probe.location == ProbeLocation::network || !probe.notifications))
    return refresh.kind == RefreshKind::Poll ? "poll" : "auto";
  return "live";
}

void writeProbe(JsonOut& out, const FileWatchProbe& probe, const RefreshMode& refresh, bool offline) {
  out.textMember("effective", effectiveRefresh(probe, refresh, offline));
  out.boolMember("notifications", probe.notifications);
  if (probe.polls) out.numberMember("checkIntervalMs", probe.checkIntervalMs);
  out.textMember("location", probe.location == ProbeLocation::network ? "network"
                             : probe.location == ProbeLocation::local ? "local"
                                                                      : "unknown");
  out.textMember("connection", probe.connection == ProbeConnection::offline        ? "offline"
                               : probe.connection == ProbeConnection::reconnecting ? "reconnecting"
                                                                                   : "online");
}

void writeSeriesMembers(JsonOut& out, const InvestigationEnvironment::SeriesInfo& info) {
  out.boolMember("followsRotation", info.followsRotation).member("logicalSource", info.logicalSource);
  out.member("currentGeneration", info.currentGeneration);
  out.boolMember("thisIsCurrentGeneration", info.thisIsCurrentGeneration);
  if (info.pinnedGeneration) out.boolMember("pinnedGeneration", true);
  out.key("history").beginObject().numberMember("generationsKnown", info.generationsKnown);
  out.numberMember("depth", info.depth).key("previousGenerations").beginArray();
  for (const std::u16string& path : info.previousGenerations) out.string(path);
  out.endArray().endObject();
}

void writeDatedSeries(JsonOut& out, const InvestigationEnvironment::SeriesInfo& info) {
  out.member("state", info.state).boolMember("following", info.following);
  out.member("seriesMode", info.seriesMode)
      .textMember("thisFile", info.thisFileIsPrevious ? "previous" : "live");
  if (!info.pattern.empty())
    out.member("pattern", info.pattern).boolMember("patternChosen", info.patternChosen);
  out.member("activePath", info.activePath);
  if (!info.parsedTimestamp.empty()) out.member("parsedTimestamp", info.parsedTimestamp);
  if (!info.previousPath.empty()) out.member("previousPath", info.previousPath);
  if (info.lastSwitch != 0) out.member("lastSwitch", formatIsoUtcMillis(info.lastSwitch));
  if (!info.newerPath.empty()) out.member("newerPath", info.newerPath);
  out.numberMember("historyKept", info.historyKept).numberMember("switches", info.switches);
  if (!info.reason.empty()) out.member("reason", info.reason);
}

// A numbered history (or none) rotates under the same name; a dated series moves to new names.
void writeRotation(JsonOut& out, const DocumentSession& session,
                   const InvestigationEnvironment& environment) {
  std::optional<InvestigationEnvironment::SeriesInfo> info;
  if (environment.seriesInfo) info = environment.seriesInfo(session.id());
  const bool dated = info && info->historyKind != u"numbered";
  out.key("rotation").beginObject().textMember("mode", dated ? "dated-series" : "same-name");
  out.textMember("sameNamePolicy",
                 session.follow().rotationFollowMode() == DocumentFollower::kFollowOriginalFile
                     ? "follow-original"
                     : "follow-name");
  if (info) writeSeriesMembers(out, *info);
  if (dated) writeDatedSeries(out, *info);
  out.endObject();
}

}  // namespace

void writeFileMetadata(JsonOut& out, DocumentSession& session, const InvestigationEnvironment& environment,
                       const Workspace& workspace) {
  out.key("file").beginObject().member("path", session.path()).member("fileName", session.fileName());
  const std::u16string identity = formatId(session.identity());
  if (!identity.empty()) out.member("fileIdentity", identity);
  if (session.options().archiveMember) writeArchiveMember(out, *session.options().archiveMember);

  out.numberMember("generation", session.generation())
      .numberMember("formatGeneration", session.formatRevision());
  out.member("formatId", session.formatIdText());
  out.member("formatName", formatNameOf(session, workspace.customFormats().get()));
  out.boolMember("formatDetected", !session.viewAsChoice().has_value());
  out.member("encoding", encodingDisplayName(session.encoding())).numberMember("sizeBytes", session.size());
  const ArchiveFailure stopped = session.readStopped();
  out.textMember("state", readStateText(session.liveStatus(), stopped));
  if (stopped != ArchiveFailure::None)
    out.member("readStopped", u"Not read to its end: " + archiveErrorText(stopped));

  const RefreshMode refresh = workspace.refreshModeOf(session.id()).value_or(RefreshMode{});
  out.key("monitoring").beginObject().member("refresh", pollModeText(refresh));
  if (environment.fileProbe) {
    if (const std::optional<FileWatchProbe> probe = environment.fileProbe(session.id()))
      writeProbe(out, *probe, refresh, session.liveStatus() == LiveStatus::Offline);
  }
  out.endObject();

  writeTimeRange(out, session);
  writeRotation(out, session, environment);
  out.endObject();
}

}  // namespace qv::mcp::detail
