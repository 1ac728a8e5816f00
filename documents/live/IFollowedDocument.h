#pragma once
// What live following needs of the document it follows: the state it reads, and the few rewirings a
// change of the file makes (growth, truncation, a source opened again, a replacement). The session
// offers it to its own follower alone; every other caller keeps to the session's public members.

#include <cstdint>
#include <memory>
#include <string>

#include "sources/file/FileIdentity.h"
#include "sources/file/FileSource.h"
#include "sources/status/SourceStatus.h"

namespace qv {

class IFollowedDocument {
 public:
  // State.
  virtual bool isOpen() const = 0;
  virtual bool gated() const = 0;
  virtual bool sequential() const = 0;
  virtual bool hasReadGate() const = 0;
  virtual const std::u16string& path() const = 0;
  virtual const FileIdentity& identity() const = 0;
  virtual std::uint64_t size() const = 0;
  // The file open now (renamed or not), and what the document reads it through (a gate on a slow share).
  virtual FileSource& followedSource() = 0;
  virtual ByteSource& readSource() = 0;
  virtual bool followsOriginal() const = 0;
  virtual void setFollowsOriginal(bool follow) = 0;
  virtual void setSourceStatus(LiveEvent status) = 0;

  // The file grew to `newSize` at `now`: the readers and the gate know its new end, and the block end
  // they reach is returned for the job, told by handGrowthToJob.
  virtual std::uint64_t growTo(std::uint64_t newSize, std::int64_t now) = 0;
  virtual void handGrowthToJob(std::uint64_t dataEnd) = 0;
  // The file is now `newSize` bytes and its earlier content is gone: readers, gate and generation start
  // over, the bytes the alerts had not read are left to them.
  virtual void truncateTo(std::uint64_t newSize) = 0;
  // The same file opened again after its share came back; the job reads on from a duplicate of it.
  virtual void adoptReopenedSource(std::unique_ptr<FileSource> source) = 0;
  // Another file under the path: the renamed one goes to the alerts first, then the new one is read
  // from its start with its format chosen again.
  virtual void leaveRenamedFileToAlerts() = 0;
  virtual void adoptReplacement(std::unique_ptr<FileSource> source, const FileIdentity& identity,
                                std::uint64_t size) = 0;
  // After a truncation or a replacement: the line index and the live alerts start again.
  virtual void restartAfterFollowedChange(bool newSource) = 0;
  // An almost empty file read as plain text gets its format chosen again, once, when there is enough
  // of it to tell; true when the format is now another one.
  virtual bool recheckFallbackFormat() = 0;
  // The gate (when there is one) knows the document's size and whether its share is offline.
  virtual void updateReadGate(bool offline) = 0;

 protected:
  ~IFollowedDocument() = default;
};

}  // namespace qv
