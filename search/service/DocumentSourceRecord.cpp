/*
 * Builds source records field by field from an open document or an event tab. Neither function
 * keeps state, and a field that is not set stays at the record's default.
 */
#include "search/service/DocumentSourceRecord.h"

#include <utility>

#include "documents/session/DocumentSession.h"
#include "search/service/ISearchWorkspace.h"

namespace qv {

SourceRecord documentSourceRecord(const DocumentSession& document, std::u16string formatId,
                                  std::uint32_t mask) {
  SourceRecord record;
  record.documentId = document.id();
  record.displayName = document.fileName();
  record.path = document.path();
  record.identity = document.identity();
  record.contentGeneration = document.generation();
  record.formatId = std::move(formatId);
  record.sourcesMask = mask;
  record.size = document.size();
  // Without an archive member the four archive fields below keep their defaults.
  if (const auto& member = document.options().archiveMember) {
    record.archivePath = member->archivePath;
    record.entryName = member->entry;
    record.archiveKind = member->kind;
    record.containerIdentity = member->identity;
  }
  return record;
}

SourceRecord eventTabSourceRecord(const SearchEventTab& tab, std::uint32_t mask) {
  SourceRecord record;
  record.documentId = tab.documentId;
  record.event = true;
  record.displayName = tab.displayName;
  record.path = tab.address;
  record.contentGeneration = tab.generation;
  record.sourcesMask = mask;
  return record;
}

}  // namespace qv
