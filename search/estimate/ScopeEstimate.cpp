/*
 * Adds up what the disk roots of a definition hold and turns the sums into two weights, one for
 * the scope as it is and one that also takes in the archives left out of it. Each root leads to
 * candidate paths, which are sorted into plain files, compressed streams and archives, and
 * archives with a cheap directory are listed for their entry sizes. A stop or the file limit
 * leaves partial sums, marked by `cancelled` or `truncated`. In the posted form the job object
 * carries the stop flag in and the result out.
 */
#include "search/estimate/ScopeEstimate.h"

#include <sys/stat.h>

#include <unordered_set>

#include "core/files/FolderWalk.h"
#include "core/json/JsonWriter.h"
#include "core/system/FileFacts.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/display/DisplayText.h"
#include "core/text/paths/PathText.h"
#include "search/definition/SearchDefinition.h"
#include "search/folderscan/FolderRoot.h"
#include "search/scan/FileAccessFilter.h"
#include "series/history/LogHistory.h"
#include "sources/archive/ArchiveEntryListing.h"

namespace qv {

namespace {

constexpr std::uint64_t kModerateBytes = 5'368'709'120ull;  // 5 GiB
constexpr std::uint64_t kHeavyBytes = 53'687'091'200ull;    // 50 GiB
// Assumed growth on decompression: 512 MiB of compressed logs weigh as 5 GiB, which is already
// moderate.
constexpr std::uint64_t kUnknownCompressedFactor = 10;

// Zip and 7z keep a directory, and an uncompressed tar's headers are read without decoding anything.
bool listsWithoutDecompressing(ArchiveKind kind) {
  return kind == ArchiveKind::Zip || kind == ArchiveKind::SevenZip || kind == ArchiveKind::Tar;
}

std::uint64_t addSaturatingBytes(std::uint64_t a, std::uint64_t b) {
  // The room left is tested before adding, since an unsigned sum would wrap round to a small
  // number and make a huge scope look light.
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Gathers one estimate over several roots. The stop flag and the filter are borrowed and may be
// null, meaning no cancelling and no restriction; both must outlive the builder.
class EstimateBuilder {
 public:
  EstimateBuilder(const std::atomic<bool>* stop, const FileAccessFilter* filter)
      : stop_(stop), filter_(filter) {}

  // Relaxed order is enough, as the flag only asks for an end and no other data is read on the
  // strength of it.
  bool stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }
  bool mayRead(std::u16string_view path) const { return filter_ == nullptr || filter_->mayRead(path); }

  void addRoot(const FolderRoot& root) {
    switch (root.kind) {
      case FolderRootKind::folder:
        addFolder(root);
        return;
      case FolderRootKind::history:
        addHistory(root);
        return;
      case FolderRootKind::archive:
        // A single target is checked against the filter here, because addIfReadable itself only
        // looks at whether the path exists and is not a directory.
        if (mayRead(root.targetPath)) addIfReadable(root, root.targetPath);
        return;
    }
  }

  ScopeEstimate finish() {
    estimate_.weight = estimateWeight(estimate_.knownLogicalBytes, estimate_.unknownCompressedBytes);
    // The out-of-scope sums enter only this weight, so comparing it with `weight` shows what
    // including those archives would cost.
    estimate_.expandedWeight =
        estimateWeight(addSaturatingBytes(estimate_.knownLogicalBytes, extraLogicalBytes_),
                       addSaturatingBytes(estimate_.unknownCompressedBytes, extraUnknownBytes_));
    estimate_.cancelled = stopped();
    return estimate_;
  }

 private:
  void addFolder(const FolderRoot& root) {
    auto facts = sys::factsOfPath(root.folder, true, "estimateScope");
    if (!facts || !facts->isDirectory()) return;
    walkFolder(
        root.folder, root.recursive,
        [&](const std::u16string& path, const FileEntry& entry) {
          if (stopped() || estimate_.truncated) return false;
          // With a filter set, symbolic links are passed over whatever they point to; without one
          // they are treated like other entries.
          if (filter_ != nullptr && (S_ISLNK(entry.attributes) || !filter_->mayRead(path))) return true;
          if (root.accepts(path)) {
            addFile(root, path, entry.size);
            return true;
          }
          // A file the root does not take may still be worth telling about: an archive goes to the
          // found and expanded figures, a compressed log is only counted, and anything else is
          // ignored.
          const ArchiveKind excluded = root.exclusionKind(path);
          if (isContainerKind(excluded)) {
            addArchive(root, path, entry.size, false);
          } else if (isCompressedStreamKind(excluded)) {
            ++estimate_.compressedSourcesExcludedByScope;
          }
          return true;
        },
        stop_);
  }

  void addHistory(const FolderRoot& root) {
    SeriesFolderScan series =
        scanSeriesFolder(fileNameOfPath(root.targetPath), parseNamePattern(root.series));
    for (const std::u16string& mask : seriesPatternList(series)) {
      // A folder that cannot be listed offers nothing; the history is made of what arrived.
      (void)listMatching(
          root.folder, mask,
          [&](const FileEntry& entry) {
            // The filter is applied before a name is offered, so files that may not be read have
            // no part in working out the history.
            if (mayRead(joinPath(root.folder, entry.name))) series.offerName(entry.name);
            return true;
          },
          stop_);
    }
    // The generations can be listed only after every mask has offered its names.
    for (const LogGeneration& generation : listLogHistory(series).generations) {
      if (stopped()) return;
      addIfReadable(root, joinPath(root.folder, generation.name));
    }
  }

  void addIfReadable(const FolderRoot& root, const std::u16string& path) {
    auto facts = sys::factsOfPath(path, true, "estimateScope");
    if (facts && !facts->isDirectory()) addFile(root, path, facts->size);
  }

  void addFile(const FolderRoot& root, const std::u16string& path, std::uint64_t size) {
    // Roots can overlap, so a path reached a second time is not counted again. The match is on the
    // exact path text.
    if (!added_.insert(path).second) return;
    // The path is already inserted at this point, so 10,000 distinct paths are counted and the
    // next one sets `truncated` instead.
    if (added_.size() > ScopeEstimate::kMaxFiles) {
      estimate_.truncated = true;
      return;
    }
    const ArchiveKind kind = archiveKindOfName(fileNameOfPath(path));
    if (isContainerKind(kind)) {
      // Returns before physicalBytes is raised, because addArchive adds the size itself, and only
      // for an archive in scope.
      addArchive(root, path, size, root.archives);
      return;
    }
    estimate_.physicalBytes += size;
    if (isCompressedStreamKind(kind)) {
      ++estimate_.compressedSources;
      // Only the size on disk is known for a compressed stream, so it is kept apart from the
      // logical bytes until estimateWeight scales it.
      estimate_.unknownCompressedBytes += size;
    } else {
      ++estimate_.files;
      estimate_.knownLogicalBytes += size;
    }
  }

  void addArchive(const FolderRoot& root, const std::u16string& path, std::uint64_t size, bool inScope) {
    ++estimate_.archivesFound;
    estimate_.archivePhysicalBytes += size;
    if (inScope) {
      ++estimate_.archivesInScope;
      estimate_.physicalBytes += size;
    }
    const ArchiveKind kind = archiveKindOfName(fileNameOfPath(path));
    if (listsWithoutDecompressing(kind)) {
      // Borrowed: the stop flag outlives the estimate.
      const ArchiveCancelFlag cancel(std::shared_ptr<const void>(), stop_);
      auto listing = listArchiveEntries(path, u"", 0, ScopeEstimate::kMaxFiles, ArchiveLimits{},
                                        stop_ != nullptr ? cancel : ArchiveCancelFlag());
      if (listing) {
        addEntries(root, *listing, inScope);
        return;
      }
    }
    // Reached by kinds that are not listed and also by archives whose listing failed; either way
    // the whole size on disk counts as unknown compressed bytes, in or out of scope.
    ++estimate_.notListedWithoutDecompressing;
    (inScope ? estimate_.unknownCompressedBytes : extraUnknownBytes_) += size;
  }

  void addEntries(const FolderRoot& root, const ArchiveListing& listing, bool inScope) {
    for (const ArchiveEntryInfo& info : listing.entries) {
      if (!info.isFile || info.encrypted) continue;
      // A root that names an entry takes just that one; otherwise the root's own rule decides by
      // name.
      if (!(root.entry.empty() ? root.takesEntry(info.name) : info.name == root.entry)) continue;
      ++estimate_.eligibleEntries;
      // An entry without a recorded size stays in the eligible count but adds no bytes, so the
      // logical sums can be too low.
      if (!info.size) continue;
      estimate_.archiveKnownLogicalBytes += *info.size;
      (inScope ? estimate_.knownLogicalBytes : extraLogicalBytes_) += *info.size;
    }
  }

  const std::atomic<bool>* stop_;
  const FileAccessFilter* filter_;
  ScopeEstimate estimate_;
  std::unordered_set<std::u16string> added_;
  std::uint64_t extraLogicalBytes_ = 0;  // entries of archives out of scope
  std::uint64_t extraUnknownBytes_ = 0;
};

}  // namespace

ScopeWeight estimateWeight(std::uint64_t knownLogicalBytes, std::uint64_t unknownCompressedBytes) {
  // Dividing the limit avoids overflow in the multiplication. As an example, 30 GiB known and 2
  // GiB unknown give 30 + 20 = 50 GiB, which is just heavy.
  const std::uint64_t unknown = unknownCompressedBytes > UINT64_MAX / kUnknownCompressedFactor
                                    ? UINT64_MAX
                                    : unknownCompressedBytes * kUnknownCompressedFactor;
  const std::uint64_t work = addSaturatingBytes(knownLogicalBytes, unknown);
  if (work >= kHeavyBytes) return ScopeWeight::heavy;
  if (work >= kModerateBytes) return ScopeWeight::moderate;
  return ScopeWeight::light;
}

std::u16string_view scopeWeightName(ScopeWeight weight) {
  switch (weight) {
    case ScopeWeight::light:
      return u"light";
    case ScopeWeight::moderate:
      return u"moderate";
    case ScopeWeight::heavy:
      return u"heavy";
  }
  return u"light";
}

ScopeEstimate estimateScope(const SearchDefinition& definition, const std::atomic<bool>* stop,
                            const FileAccessFilter* accessFilter) {
  EstimateBuilder builder(stop, accessFilter);
  for (const FolderRoot& root : diskScopeRoots(definition)) {
    // Checked between roots as well, so a stop skips the remaining ones; finish still returns what
    // was gathered.
    if (builder.stopped()) break;
    builder.addRoot(root);
  }
  return builder.finish();
}

std::u16string scopeEstimateJson(const ScopeEstimate& e) {
  JsonWriter out;
  const auto open = [&out](std::u16string_view name) {
    out.key(name);
    out.text.push_back(u'{');
    // `first` is set for the new object so that its first member gets no comma, and cleared on
    // closing so that the next sibling does.
    out.first = true;
  };
  const auto close = [&out] {
    out.text.push_back(u'}');
    out.first = false;
  };
  out.text.push_back(u'{');
  open(u"currentScope");
  out.member(u"weight", scopeWeightName(e.weight));
  out.numberMember(u"files", e.files);
  out.numberMember(u"compressedSources", e.compressedSources);
  out.numberMember(u"archivesInScope", e.archivesInScope);
  out.numberMember(u"physicalBytes", e.physicalBytes);
  out.numberMember(u"knownLogicalBytes", e.knownLogicalBytes);
  out.numberMember(u"unknownCompressedBytes", e.unknownCompressedBytes);
  close();
  open(u"archives");
  out.numberMember(u"found", e.archivesFound);
  out.numberMember(u"inScope", e.archivesInScope);
  out.numberMember(u"eligibleEntries", e.eligibleEntries);
  out.numberMember(u"notListedWithoutDecompressing", e.notListedWithoutDecompressing);
  out.numberMember(u"physicalBytes", e.archivePhysicalBytes);
  out.numberMember(u"knownLogicalBytes", e.archiveKnownLogicalBytes);
  close();
  open(u"expandedArchiveScope");
  out.member(u"weight", scopeWeightName(e.expandedWeight));
  close();
  if (e.compressedSourcesExcludedByScope > 0) {
    out.numberMember(u"compressedSourcesExcludedByScope", e.compressedSourcesExcludedByScope);
  }
  out.boolMemberText(u"truncated", e.truncated);
  out.text.push_back(u'}');
  // A member of a local is not moved by a plain return, so the move is spelled out to spare a copy
  // of the text.
  return std::move(out.text);
}

void postScopeEstimate(TaskExecutor* executor, SearchDefinition definition,
                       std::shared_ptr<const FileAccessFilter> accessFilter,
                       std::shared_ptr<ScopeEstimateJob> job) {
  if (executor == nullptr || !job) return;
  // The task owns the definition and shares the filter and the job, so the raw pointers handed to
  // estimateScope stay valid even if the poster lets go of its own references.
  executor->post(
      [definition = std::move(definition), accessFilter = std::move(accessFilter), job = std::move(job)] {
        job->result = estimateScope(definition, &job->stop, accessFilter.get());
        // The release store publishes `result`: a reader that sees `done` through an acquire load
        // also sees the finished estimate. A stopped job sets it too, with `cancelled` in the
        // result.
        job->done.store(true, std::memory_order_release);
        return false;
      },
      "folder scope estimate");
}

}  // namespace qv
