/*
 * Cuts an origin's channel, request and object texts to the list's limits; the kind passes through
 * unchanged.
 */
#include "jobs/joblist/JobOrigin.h"

#include <utility>

#include "jobs/joblist/JobText.h"

namespace qv {

JobOrigin cutJobOrigin(JobOrigin origin) {
  origin.via = cutJobText(origin.via, kJobViaLimit);
  origin.request = cutJobText(origin.request, kJobRequestLimit);
  origin.object = cutJobRef(std::move(origin.object));
  return origin;
}

}  // namespace qv
