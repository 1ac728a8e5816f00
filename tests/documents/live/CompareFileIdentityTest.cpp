/*
 * Runs a table through compareFileIdentity, which weighs the session's known identity, whether the
 * file was missing, the latest look at the path and the follow mode to reach one verdict.
 */
#include "documents/live/CompareFileIdentity.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Identities made here differ only in the first id byte, so two of them are equal exactly when
// their numbers are.
FileIdentity identity(std::uint8_t id) {
  FileIdentity made;
  made.volumeSerial = 9;
  made.fileId[0] = id;
  return made;
}

PathObservation there(const FileIdentity& id) {
  PathObservation observation;
  observation.exists = true;
  observation.identity = id;
  return observation;
}

TEST(CompareFileIdentityTest, VerdictsForEveryCase) {
  struct Case {
    FileIdentity session;
    bool wasMissing;
    PathObservation observation;
    bool followOriginal;
    IdentityVerdict verdict;
  };
  // An empty identity on either side is no proof of another file, so it never gives Replaced. A
  // known, different one does, even after a spell of absence, unless the original is being
  // followed.
  const Case cases[] = {
      {identity(1), false, PathObservation{}, false, IdentityVerdict::Vanished},
      {identity(1), true, PathObservation{}, false, IdentityVerdict::Unchanged},
      {identity(1), true, there(identity(1)), false, IdentityVerdict::Returned},
      {identity(1), true, there(FileIdentity{}), false, IdentityVerdict::Returned},
      {FileIdentity{}, true, there(identity(2)), false, IdentityVerdict::Returned},
      {identity(1), false, there(identity(1)), false, IdentityVerdict::Unchanged},
      {identity(1), false, there(FileIdentity{}), false, IdentityVerdict::Unchanged},
      {identity(1), false, there(identity(2)), false, IdentityVerdict::Replaced},
      {identity(1), true, there(identity(2)), false, IdentityVerdict::Replaced},
      {identity(1), false, there(identity(2)), true, IdentityVerdict::Unchanged},
  };
  int row = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(compareFileIdentity(c.session, c.wasMissing, c.observation, c.followOriginal), c.verdict)
        << "row " << row;
    ++row;
  }
}

}  // namespace
}  // namespace qv
