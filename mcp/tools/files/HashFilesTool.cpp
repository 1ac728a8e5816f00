// varnek_hash_files: SHA-256 fingerprints of whole files on disk, queued in the window's file hashing and
// answered once the request finished or the wait ran out.

#include <filesystem>
#include <memory>

#include "ai/trace/TraceRecords.h"
#include "core/ids/Identifier.h"
#include "core/text/find/CaseText.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "documents/session/DocumentSession.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/pending/PendingTool.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "mcp/tools/files/DiskToolChecks.h"
#include "mcp/tools/files/HashFiles.h"
#include "mcp/tools/records/FollowedSource.h"
#include "mcp/tools/trace/TraceFacts.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// Holds for each list on its own and again for both lists together.
constexpr std::size_t kMaxHashNames = 100;
constexpr std::size_t kMaxPathCharacters = 32'767;
constexpr std::size_t kMaxDescription = 200;
// 16 * 1,024 * 1,024 * 1,024 bytes, thus 16 GiB. The refusal in hashFiles repeats the number as
// text in its details, so change both.
constexpr std::uint64_t kMaxHashBytes = 17'179'869'184;
// The longest wait for a transport other than http, whatever waitMs asks for.
constexpr std::int64_t kStdioWaitMs = 8'000;
// The service's times count units of 100 nanoseconds, so 10,000 of them make a millisecond.
constexpr std::int64_t kHashTicksPerMs = 10'000;

// The words clients see. "completed" describes the request, not its files: such an answer can
// still hold denied, failed or changed files, which is why the counts are written beside it.
std::u16string_view stateName(FileHashService::BatchState state) {
  switch (state) {
    case FileHashService::BatchState::waiting:
      return u"queued";
    case FileHashService::BatchState::running:
      return u"running";
    case FileHashService::BatchState::finished:
      return u"completed";
    case FileHashService::BatchState::cancelled:
      return u"cancelled";
  }
  return u"queued";
}

// A cancelled request counts as finished because it will make no more progress: poll then answers
// at once, and the answer has no hint to ask again.
bool finished(FileHashService::BatchState state) {
  return state == FileHashService::BatchState::finished || state == FileHashService::BatchState::cancelled;
}

// Waits for a request by its id alone and takes a fresh snapshot at each poll. The refused files
// are kept here because the service never saw them. A later question by "hashId" therefore starts
// with an empty list and shows only the service's files.
class PendingHash final : public PendingTool {
 public:
  PendingHash(std::shared_ptr<FileHashService> service, std::uint64_t id, std::vector<RefusedFile> refused,
              std::uint32_t waitMs)
      : PendingTool(waitMs), service_(std::move(service)), id_(id), refused_(std::move(refused)) {}

  std::optional<ToolOutcome> poll(Workspace*, bool deadlinePassed) override {
    const std::optional<FileHashService::Batch> batch = service_->snapshot(id_);
    // The service keeps a limited number of requests, so this one can be gone by the time of a
    // poll even though it existed when the wait began.
    if (!batch)
      return makeToolError(
          ToolErrorCategory::NotFound,
          u"The hash request #" + asciiToUtf16(std::to_string(id_)) + u" is not kept any more - ask again.");
    // Nothing means "keep waiting". When the deadline passes the client gets the state so far as a
    // normal answer, not an error, and can ask again with the id.
    if (!finished(batch->state) && !deadlinePassed) return std::nullopt;
    return writeHashState(*batch, refused_);
  }

  void cancel() override {}  // the request goes on and can be asked for again

 private:
  std::shared_ptr<FileHashService> service_;
  std::uint64_t id_;
  std::vector<RefusedFile> refused_;
};

}  // namespace

bool readPathList(const Arguments& arguments, std::string_view name, std::vector<std::u16string>& out) {
  const JsonNode* node = arguments.find(name);
  // An absent list is valid and leaves out untouched. On a false return, out may already hold the
  // items before the bad one, so the caller has to discard it.
  if (!node) return true;
  if (node->kind != JsonKind::Array || node->children.size() > kMaxHashNames) return false;
  for (const JsonNode& item : node->children) {
    if (item.kind != JsonKind::String || item.text.empty() || item.text.size() > kMaxPathCharacters)
      return false;
    out.push_back(item.text);
  }
  return true;
}

void addHashFile(FileHashRequest& request, std::u16string path) {
  // A repeated name returns before the disk is touched, so a file named by path and again by
  // source id is queued and counted once.
  for (const std::u16string& held : request.paths) {
    if (equalsIgnoreCase(held, path)) return;
  }
  // The overloads with an error code do not throw, so a file that has vanished or cannot be
  // examined is still queued, with size 0, and the hashing itself reports what is wrong with it.
  std::error_code failed;
  const std::filesystem::path onDisk(toUtf8(path));
  std::uint64_t size = 0;
  if (!std::filesystem::is_directory(onDisk, failed)) {
    const auto bytes = std::filesystem::file_size(onDisk, failed);
    if (!failed) size = static_cast<std::uint64_t>(bytes);
  }
  request.paths.push_back(std::move(path));
  // paths and expectedSizes are parallel lists: entry i of one belongs to entry i of the other.
  // Push to both or to neither.
  request.expectedSizes.push_back(size);
}

// The status decides which members appear. A pending file shows only its expected size, a denied
// file no read facts at all, and the others show how far the reading came. The index is the
// position in the answer, which includes refused files.
void writeHashedFile(JsonOut& out, const FileHashResult& result, std::size_t index) {
  out.beginObject().numberMember("index", index).member("path", result.path);
  out.member("name", fileNameOf(result.path)).member("status", fileHashStatusName(result.status));
  out.textMember("algorithm", "SHA-256").textMember("hashScope", "physicalFile");
  if (result.status == FileHashStatus::completed) out.member("sha256", result.sha256Hex());
  // The digest of a changed file goes under another name, so that a client looking for "sha256"
  // cannot take it for the file's fingerprint.
  if (result.status == FileHashStatus::changed) out.member("sha256OfBytesRead", result.sha256Hex());
  if (result.status == FileHashStatus::pending) {
    if (result.expectedSize != 0) out.numberMember("size", result.expectedSize);
  } else if (result.status != FileHashStatus::denied) {
    out.numberMember("bytesHashed", result.bytesHashed);
    // A default identity means the file was not identified before reading, so size and write time
    // would say nothing and are left out.
    if (result.identityBefore != FileIdentity{}) {
      out.member("fileIdentity", formatId(result.identityBefore));
      // A completed file reports the facts from before the read, any other the latest ones. A log
      // that grew from 1,000 to 1,400 bytes while it was read shows size 1,400 here and both
      // numbers under "change".
      const bool completed = result.status == FileHashStatus::completed;
      out.numberMember("size", completed ? result.sizeBefore : result.sizeAfter);
      const std::int64_t written = completed ? result.lastWriteBefore : result.lastWriteAfter;
      if (written > 0) out.member("lastWriteTime", formatIsoUtcMillis(written));
    }
    if (result.startedAt > 0) out.member("startedAt", formatIsoUtcMillis(result.startedAt));
    if (result.finishedAt > 0) {
      out.member("finishedAt", formatIsoUtcMillis(result.finishedAt));
      // The clamp matters if the clock is set back during the read: a negative difference cast to
      // unsigned would become an enormous duration, and is shown as 0 instead. A difference of
      // 25,000,000 ticks gives 2,500 ms.
      out.numberMember("durationMs", static_cast<std::uint64_t>(
                                         std::max<std::int64_t>(result.finishedAt - result.startedAt, 0) /
                                         kHashTicksPerMs));
    }
  }
  if (result.status == FileHashStatus::changed) {
    out.key("change").beginObject().member("summary", result.changeText());
    out.numberMember("sizeBefore", result.sizeBefore).numberMember("sizeAfter", result.sizeAfter);
    // The flags are kept apart because they have different causes: another identity, another file
    // now at the path, or a new write time. More than one can be true.
    out.boolMember("identityChanged", result.identityAfter != result.identityBefore);
    out.boolMember("replacedAtPath", result.replacedAtPath);
    out.boolMember("writtenWhileRead", result.lastWriteAfter != result.lastWriteBefore).endObject();
  }
  // Depends on the message and not on the status, so denied files get their reason through the
  // same lines as failed ones.
  if (!result.errorMessage.empty()) {
    out.key("error").beginObject();
    if (!result.errorCategory.empty()) out.textMember("category", result.errorCategory);
    out.member("message", result.errorMessage).endObject();
  }
  out.endObject();
}

// Refused files are turned into ordinary results with the status denied, so that one loop writes
// and counts everything. They come first: with 2 refused and 3 queued files, the service's first
// result has index 2.
ToolOutcome writeHashState(const FileHashService::Batch& batch, const std::vector<RefusedFile>& refused) {
  std::vector<FileHashResult> results;
  for (const RefusedFile& file : refused) {
    FileHashResult denied;
    denied.path = file.path;
    denied.status = FileHashStatus::denied;
    denied.errorCategory = file.category;
    denied.errorMessage = file.message;
    results.push_back(std::move(denied));
  }
  results.insert(results.end(), batch.results.begin(), batch.results.end());
  // Counts over the joined list, so "files" and "denied" include what was refused before the
  // service was asked.
  const auto count = [&](FileHashStatus status) {
    return static_cast<std::uint64_t>(std::count_if(
        results.begin(), results.end(), [&](const FileHashResult& r) { return r.status == status; }));
  };
  JsonOut out;
  out.beginObject().numberMember("hashId", batch.id).member("state", stateName(batch.state));
  out.textMember("algorithm", "SHA-256").textMember("hashScope", "physicalFile");
  out.key("counts").beginObject().numberMember("files", results.size());
  out.numberMember("completed", count(FileHashStatus::completed));
  out.numberMember("changedDuringHash", count(FileHashStatus::changed));
  out.numberMember("failed", count(FileHashStatus::failed))
      .numberMember("denied", count(FileHashStatus::denied));
  out.numberMember("cancelled", count(FileHashStatus::cancelled));
  // "waiting" joins the files not yet begun with the one being read, so a client sees 0 here only
  // when nothing is left to do.
  out.numberMember("waiting", count(FileHashStatus::pending) + count(FileHashStatus::hashing)).endObject();
  // These totals come from the service, so refused files add nothing to them.
  out.numberMember("bytesTotal", batch.totalBytes).numberMember("bytesHashed", batch.doneBytes);
  out.key("files").beginArray();
  for (std::size_t i = 0; i < results.size(); ++i) writeHashedFile(out, results[i], i);
  out.endArray();
  if (!finished(batch.state))
    out.textMember("next",
                   "still hashing: call varnek_hash_files again with \"hashId\" (and waitMs) for the rest");
  if (count(FileHashStatus::changed) != 0)
    out.textMember(
        "note",
        "a file that changed while it was read has no fingerprint (sha256OfBytesRead is of the bytes "
        "read only) - hash it again when it is not being written, or name the rotated generation");
  out.endObject();
  return setToolResult(std::move(out.text));
}

// Serves two kinds of call. With "hashId" it only waits for an earlier request; otherwise it
// collects files from sourceIds and paths, checks the total size and queues a new one. Both end in
// a PendingHash, so the answers have the same form. Nothing is queued until every check has
// passed.
ToolStart hashFiles(std::string_view text, const InvestigationEnvironment& environment,
                    Workspace* workspace) {
  const auto arguments = checkArguments(text, {"waitMs", "hashId", "paths", "sourceIds", "description"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto waitMs = arguments->integer("waitMs", 5'000, 0, 30'000);
  if (!waitMs) return makeToolError(ToolErrorCategory::InvalidArguments, waitMs.problem());
  if (!environment.fileHashes || !workspace)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"File hashing needs the Varnek window (it is not available here).");
  // A wait of 30,000 ms stays as it is over http and becomes 8,000 elsewhere, while the default of
  // 5,000 is the same for both.
  const std::int64_t wait = environment.transport == u"http" ? *waitMs : std::min(*waitMs, kStdioWaitMs);
  const auto waitBudget = static_cast<std::uint32_t>(wait);

  if (const JsonNode* hashId = arguments->find("hashId")) {
    if (arguments->find("paths") || arguments->find("sourceIds"))
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"\"hashId\" asks about an earlier request - alone (with waitMs).");
    const std::optional<std::int64_t> id = parseDigits(hashId);
    if (!id || *id < 1)
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"\"hashId\" is the number an earlier varnek_hash_files answer gave.");
    // Checked now so that an unknown id is refused at once. PendingHash checks again, because the
    // request can be dropped between this line and its first poll.
    if (!environment.fileHashes->snapshot(static_cast<std::uint64_t>(*id)))
      return makeToolError(ToolErrorCategory::NotFound,
                           u"No hash request #" + asciiToUtf16(std::to_string(*id)) +
                               u" is kept (Varnek keeps the newest 32) - ask again.");
    // The empty list is deliberate: who was refused is known only to the call that made the
    // request.
    return ToolStart(std::make_unique<PendingHash>(environment.fileHashes, static_cast<std::uint64_t>(*id),
                                                   std::vector<RefusedFile>{}, waitBudget));
  }

  std::vector<std::u16string> paths;
  std::vector<std::u16string> sourceIds;
  if (!readPathList(*arguments, "paths", paths) || !readPathList(*arguments, "sourceIds", sourceIds))
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"\"paths\" and \"sourceIds\" are lists of at most 100 strings.");
  if (paths.empty() && sourceIds.empty())
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"Name the files: \"paths\" (absolute paths the AI access rules allow) and / or "
                         u"\"sourceIds\" (sources open in Varnek) - or \"hashId\" for an earlier request.");
  // Each list may hold 100 names by itself, so the sum needs its own test: 60 paths and 60 sources
  // pass readPathList but are refused here.
  if (paths.size() + sourceIds.size() > kMaxHashNames)
    return makeToolError(ToolErrorCategory::InvalidArguments, u"At most 100 files in one request.");
  std::u16string description;
  if (const JsonNode* given = arguments->find("description")) {
    if (given->kind != JsonKind::String || given->text.size() > kMaxDescription)
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"\"description\" is a short text (at most 200 characters).");
    description = given->text;
  }

  FileHashRequest request;
  request.requester = u"aiClient";
  request.via = environment.transport == u"http" ? u"mcp-http" : u"mcp-stdio";
  // A request without a description carries the tool's name, so the text is not left empty.
  request.description = description.empty() ? asciiToUtf16(kHashFilesTool) : description;
  for (const std::u16string& sourceId : sourceIds) {
    ToolError failure;
    const std::optional<std::uint32_t> document =
        findReadableSource(environment, *workspace, sourceId, failure);
    // One bad source id ends the whole call, unlike a refused path, which is noted while the
    // others go on.
    if (!document) return toolErrorFromError(failure);
    const DocumentSession* session = workspace->findEntryById(*document);
    if (!session)
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"Only a file source has a file to hash (not an event log or a Metrics View).");
    // The file on disk: an archive entry or a decompressed log is hashed as its archive file.
    const auto& member = session->options().archiveMember;
    // Two entries opened from the same archive give the same path here, and addHashFile then
    // queues the archive once.
    addHashFile(request, member ? member->archivePath : session->path());
  }
  // Applies only when paths were given, so open sources can still be hashed in safe mode.
  if (!paths.empty() && !environment.extendedAvailable)
    return makeToolError(ToolErrorCategory::CapabilityUnavailable,
                         u"Hashing a file that is not open in Varnek reads it from disk, which is off while "
                         u"Varnek runs in safe mode (the user's AI access rules apply again when it starts "
                         u"normally). A file open in Varnek: pass its sourceId.");
  std::vector<RefusedFile> refused;
  // Read once, so every path of this request is judged by the same state of the rules.
  const std::vector<AiAccessRuleState> states = ruleStatesOf(environment);
  for (const std::u16string& path : paths) {
    std::variant<NamedFile, ToolOutcome> checked = checkNamedFile(states, path);
    if (auto* refusal = std::get_if<ToolOutcome>(&checked)) {
      // checkNamedFile answers a folder with InvalidArguments, and its text speaks of a "path"
      // argument that this tool does not have. That text is replaced; other refusals keep theirs.
      const bool folder = refusal->category == toolErrorCategoryName(ToolErrorCategory::InvalidArguments);
      refused.push_back({path, refusal->category,
                         folder ? u"A folder, not a file - name its files (varnek_discover_files lists them)."
                                : refusal->message});
      continue;
    }
    // The path from the check is in its final form, so two spellings of one file meet the
    // duplicate test as the same text.
    addHashFile(request, std::move(std::get<NamedFile>(checked).path));
  }
  // Reached only if every path was refused: at least one name was given, and each source id has
  // either added a file or ended the call. So refused has a first entry, whose reason stands for
  // all, and the details tell how many there were.
  if (request.paths.empty()) {
    ToolOutcome outcome = makeToolError(refused.front().category, refused.front().message);
    outcome.details = "{\"denied\":" + std::to_string(refused.size()) +
                      ",\"requested\":" + std::to_string(paths.size() + sourceIds.size()) + "}";
    return outcome;
  }
  std::uint64_t bytes = 0;
  for (const std::uint64_t size : request.expectedSizes) bytes += size;
  // The sum covers duplicates once and leaves out refused files. A total of exactly 16 GiB is
  // still accepted.
  if (bytes > kMaxHashBytes) {
    ToolOutcome outcome = makeToolError(ToolErrorCategory::ResourceBudgetDenied,
                                        u"These files hold " + formatByteSize(bytes) +
                                            u" - more than an AI client's request may read at once (" +
                                            formatByteSize(kMaxHashBytes) +
                                            u"). Hash fewer or smaller files, or ask the user to calculate "
                                            u"the SHA-256 in Varnek (File Explorer > "
                                            u"Calculate SHA-256).");
    outcome.details = "{\"files\":" + std::to_string(request.paths.size()) +
                      ",\"bytes\":" + std::to_string(bytes) + ",\"maxFiles\":100,\"maxBytes\":17179869184}";
    return outcome;
  }
  // The request is moved away here, so its paths and sizes must not be used afterwards. If the
  // service does not take it, its reason is passed on as Busy.
  const auto id = environment.fileHashes->request(std::move(request));
  if (!id) return makeToolError(ToolErrorCategory::Busy, id.problem());
  // The id ties this wait to the queued request, and the refused files travel along to be shown in
  // its answer.
  return ToolStart(
      std::make_unique<PendingHash>(environment.fileHashes, *id, std::move(refused), waitBudget));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

std::u16string hashFilesActivity(std::u16string_view, const TraceEvent& event,
                                 const std::optional<JsonNode>&) {
  return event.phase == u"start" || event.activity.empty() ? u"Asked for the SHA-256 of files"
                                                           : u"Checked a SHA-256 request again";
}

// One instance, built on first use. The schema repeats the limits of hashFiles (100 names, 30,000
// ms, 200 characters), so keep them in step. It does not express that "hashId" excludes the lists
// or that some file has to be named; hashFiles checks those itself.
const ToolRegistration& hashFilesTool() {
  static const ToolRegistration registration{
      toolRow(kHashFilesTool, "hash_files", "Calculate files' SHA-256", kAreaFileHash,
              "Calculates the SHA-256 of files the AI access rules allow (paths) or of open sources "
              "(sourceIds), at "
              "most 100, in the background; waits up to waitMs (default 5000) and answers a hashId to ask "
              "again. Use "
              "it before sha256sum. Reads the files; writes nothing.",
              R"({"type":"object","properties":{)"
              R"("paths":{"type":"array","items":{"type":"string"},"maxItems":100},)"
              R"("sourceIds":{"type":"array","items":{"type":"string"},"maxItems":100},)"
              R"("hashId":{"type":"integer","minimum":1},)"
              R"("waitMs":{"type":"integer","minimum":0,"maximum":30000},)"
              R"("description":{"type":"string","maxLength":200})"
              R"(},"additionalProperties":false})"),
      &hashFiles, ToolTraceFamily::Hash, &hashFilesActivity};
  return registration;
}

}  // namespace qv::mcp::detail
