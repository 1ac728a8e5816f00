/*
 * Joins category and subject with a bar, keeping both unchanged and unescaped.
 */
#include "app/problems/ProblemKey.h"

namespace qv::app {

std::u16string problemKey(std::u16string_view category, std::u16string_view subject) {
  std::u16string key(category);
  key += u'|';
  key += subject;
  return key;
}

}  // namespace qv::app
