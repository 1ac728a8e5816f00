/*
 * Cuts a scope's summary and path to their limits; kind and source count stay.
 */
#include "jobs/joblist/JobScope.h"

#include "jobs/joblist/JobText.h"

namespace qv {

JobScope cutJobScope(JobScope scope) {
  scope.summary = cutJobText(scope.summary, kJobScopeSummaryLimit);
  scope.path = cutJobText(scope.path, kJobScopePathLimit);
  return scope;
}

}  // namespace qv
