#pragma once
// A reference from a job to an object of the program: the search whose results it used, the package it
// wrote, the document it indexed.

#include <string>

#include "jobs/joblist/JobEnums.h"

namespace qv {

struct JobRef {
  JobRefKind kind = JobRefKind::None;
  // The object's identity: a search number in decimal, a saved search's or alert's id, an incident or
  // package id, a document's id or path, a file or folder path.
  std::u16string id;
  // What to call it for people.
  std::u16string name;
};

// The reference with its texts cut to the list's limits.
JobRef cutJobRef(JobRef ref);

}  // namespace qv
