#pragma once
// What the followed series record, as the features that report on a file read it: where the files of a
// series moved, and how a document follows rotation.

#include <cstdint>
#include <memory>
#include <optional>

#include "mcp/env/InvestigationEnvironment.h"

namespace qv {
class SeriesLineage;
}  // namespace qv

namespace qv::app {

class ISeriesRecords {
 public:
  virtual ~ISeriesRecords() = default;
  // The files series moved from, to the ones they moved to; made on first use, shared with captures that
  // run in the background.
  virtual std::shared_ptr<SeriesLineage> lineage() = 0;
  // How the document follows rotation, for AI clients; none when it is neither part of a dated series
  // nor a log with a numbered history, nor a pinned generation of one.
  virtual std::optional<mcp::InvestigationEnvironment::SeriesInfo> seriesInfoForMcp(
      std::uint32_t documentId) const = 0;
};

}  // namespace qv::app
