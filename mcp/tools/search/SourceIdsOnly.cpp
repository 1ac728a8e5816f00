/*
 * Keeps a per-thread flag that starts true, goes false when SourcePathsAccepted is constructed and
 * returns to true when it is destroyed.
 */
#include "mcp/tools/search/SourceIdsOnly.h"

namespace qv::mcp {
namespace {

thread_local bool tSourceIdsOnly = true;

}  // namespace

bool sourceIdsOnly() {
  return tSourceIdsOnly;
}

void restoreSourceIdsOnly() {
  tSourceIdsOnly = true;
}

SourcePathsAccepted::SourcePathsAccepted() {
  tSourceIdsOnly = false;
}

SourcePathsAccepted::~SourcePathsAccepted() {
  restoreSourceIdsOnly();
}

}  // namespace qv::mcp
