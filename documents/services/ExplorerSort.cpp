/*
 * Compares two rows, given by their indexes into the list. Both directions use a strict
 * comparison, so equal keys give false either way, as a stable sort needs.
 */
#include "documents/services/ExplorerSort.h"

namespace qv {

bool explorerSizeBefore(const ExplorerFileList& list, std::uint32_t a, std::uint32_t b) {
  const std::uint64_t left = list.rows[a].size, right = list.rows[b].size;
  return list.ascending ? left < right : left > right;
}

bool explorerTimeBefore(const ExplorerFileList& list, std::uint32_t a, std::uint32_t b) {
  const std::int64_t left = list.rows[a].modifiedTime, right = list.rows[b].modifiedTime;
  return list.ascending ? left < right : left > right;
}

}  // namespace qv
