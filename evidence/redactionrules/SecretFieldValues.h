#pragma once
// Values that only their field's name marks as secrets: a column under a "password" header, the data of
// an event named "Password", a custom format's field "token". The line rules see such a value alone, so
// the record's parsed fields say where it stands.

#include <cstddef>
#include <string>

namespace qv {

struct FormatContext;
struct RedactionSet;

// Replaces, in the already redacted `text` of one record, each value that `format` parses under a secret
// name and that no rule replaced yet, by the assignment rule's marker; the number replaced. A CSV header
// row, whose every value is its own name, is left as it is.
std::size_t redactSecretFieldValues(std::u16string& text, const FormatContext& format,
                                    RedactionSet& redactor);
// False when every field `format` can parse has a name `redactor` does not take for a secret's (an
// application log's fixed fields): redactSecretFieldValues then replaces nothing in any record, and its
// parse of each record is spared.
bool mayNameSecretFields(const FormatContext& format, RedactionSet& redactor);

}  // namespace qv
