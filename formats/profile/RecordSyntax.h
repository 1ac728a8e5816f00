#pragma once
// The separators segment records (HL7, X12, EDIFACT) are parsed with; the defaults are X12's, which a
// context replaces with its kind's own and then with those its interchange header names.

namespace qv {

struct RecordSyntax {
  char16_t fieldSeparator = u'*';
  char16_t componentSeparator = u':';
  char16_t repetitionSeparator = u'^';
  char16_t releaseCharacter = u'?';  // EDIFACT only
  char16_t segmentTerminator = u'~';

  bool operator==(const RecordSyntax&) const = default;
};

}  // namespace qv
