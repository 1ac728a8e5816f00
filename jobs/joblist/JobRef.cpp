/*
 * Cuts a reference's id and name separately; the kind stays as given.
 */
#include "jobs/joblist/JobRef.h"

#include "jobs/joblist/JobText.h"

namespace qv {

JobRef cutJobRef(JobRef ref) {
  ref.id = cutJobText(ref.id, kJobRefIdLimit);
  ref.name = cutJobText(ref.name, kJobRefNameLimit);
  return ref;
}

}  // namespace qv
