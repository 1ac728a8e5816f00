#pragma once
// The dated series as the live sources see them: a series folder's watch, a same-name rotation seen, a
// rescan once a document's file went, its rotation history, the series it belongs to, and what the
// series kept of it once it closed. The series
// component implements it, so the live sources take it directly.

#include <cstdint>

namespace qv::app {

class ILiveSeries {
 public:
  virtual ~ILiveSeries() = default;

  // A watch of a series folder; true when it took the news.
  virtual bool onSeriesFolderWatch(std::uint64_t watchKey) = 0;
  // The document's file was replaced by one of the same name `replacements` times so far.
  virtual void noteReplacements(std::uint32_t documentId, std::uint64_t replacements) = 0;
  virtual void requestSeriesScanOf(std::uint32_t documentId) = 0;
  virtual void requestRotationHistory(std::uint32_t documentId) = 0;
  virtual void followDocumentSeries(std::uint32_t documentId) = 0;
  // When a document closes: its series, its rotation history and its previous-file mark go.
  virtual void forgetSeriesDocument(std::uint32_t documentId) = 0;
};

}  // namespace qv::app
