/*
 * Copies a record's archive fields into a reference without checking isArchiveMember, which is
 * left to the caller.
 */
#include "search/scan/SourceRecord.h"

namespace qv {

CompressedMemberRef SourceRecord::memberRef() const {
  CompressedMemberRef ref;
  ref.archivePath = archivePath;
  ref.entry = entryName;
  ref.kind = archiveKind;
  ref.identity = isIdentityKnown(containerIdentity) ? containerIdentity : identity;
  return ref;
}

}  // namespace qv
