/*
 * Derives the path texts of a definition's parts from their places in its lists, so that messages
 * can point at them.
 */
#include "formats/profile/FormatDefinition.h"

#include "core/base/Format.h"

namespace qv {

void FormatDefinition::renumberPaths() {
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i].path = format(u"fields[{}]", i);
  for (std::size_t i = 0; i < nested.size(); ++i) nested[i].path = format(u"nested[{}]", i);
  assignPaths();
}

void FormatDefinition::assignPaths() {
  for (std::size_t j = 0; j < recordTypes.size(); ++j) {
    RecordTypeDefinition& type = recordTypes[j];
    // Set first, because the paths of the match, the extract and the fields are built from it.
    type.path = format(u"recordTypes[{}]", j);
    if (type.match) type.match->path = type.path + u".match";
    if (type.extract) type.extract->path = type.path + u".extract";
    for (std::size_t k = 0; k < type.fields.size(); ++k) {
      type.fields[k].path = format(u"{}.fields[{}]", type.path, k);
    }
  }
}

}  // namespace qv
