/*
 * Turns an inventory entry into one flat JSON line and back, and checks a streamed inventory
 * against the manifest's sources. Where the writer leaves a member out, the reader puts its
 * default back, so the two must change together. For a check, ScopeInventorySplitter cuts the
 * bytes into lines and hands them to a ScopeInventoryCheck, which parses them, compares their
 * numbers and source links and adds them to the counts. The splitter is fed first, finish()
 * follows at the end of the member, and then problem() and counts() hold the result.
 */
#include "evidence/package/ScopeInventory.h"

#include <array>
#include <limits>

#include "core/base/Format.h"
#include "core/json/JsonLines.h"
#include "core/json/JsonObjectWriter.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr std::size_t kMaxReasonChars = 1000;
// A name's position is the enumerator's value: the writer indexes by it and the reader casts the
// position back. A reordered or new enumerator needs the same change here, in kOutcomeNames for an
// outcome, and in the counter arrays of addToScopeCounts.
constexpr std::array<std::string_view, 6> kKindNames{"file",    "compressed", "archiveEntry",
                                                     "archive", "folder",     "eventLog"};
constexpr std::array<std::string_view, 6> kOutcomeNames{"searched", "incomplete", "failed",
                                                        "skipped",  "excluded",   "notRead"};
constexpr std::string_view kTooLong = "a line is longer than an inventory line may be";

enum class Type : std::uint8_t { text, unsigned64, unsigned32, flag };
struct Member {
  std::string_view name;
  Type type;
};
// The members a line may hold, with their types. A member that the writer gains must be added here
// too, or the reader refuses the package's own lines.
constexpr std::array<Member, 20> kMembers{{{"n", Type::unsigned64},
                                           {"kind", Type::text},
                                           {"outcome", Type::text},
                                           {"name", Type::text},
                                           {"path", Type::text},
                                           {"entry", Type::text},
                                           {"storage", Type::text},
                                           {"archiveFormat", Type::text},
                                           {"formatId", Type::text},
                                           {"fileId", Type::text},
                                           {"searchedBytes", Type::unsigned64},
                                           {"matches", Type::unsigned64},
                                           {"matchesExact", Type::flag},
                                           {"scopes", Type::unsigned32},
                                           {"reason", Type::text},
                                           {"evidenceSource", Type::unsigned32},
                                           {"series", Type::text},
                                           {"generation", Type::unsigned32},
                                           {"rotationKey", Type::text},
                                           {"current", Type::flag}}};

// The width is checked here, before any cast: 4294967296 passes as unsigned64 but not as
// unsigned32, and a negative number passes as neither.
bool hasType(const FlatJsonValue& value, Type type) {
  switch (type) {
    case Type::text:
      return value.kind == FlatJsonValue::Kind::Text;
    case Type::flag:
      return value.kind == FlatJsonValue::Kind::Flag;
    case Type::unsigned64:
      return value.kind == FlatJsonValue::Kind::Integer && value.integer >= 0;
    case Type::unsigned32:
      return value.kind == FlatJsonValue::Kind::Integer && value.integer >= 0 &&
             value.integer <= 0xFFFF'FFFFll;
  }
  return false;
}

// 16 hex digits, a '-' at index 16 and 32 more hex digits make the 49 characters; both letter
// cases are taken.
bool isInventoryFileId(std::string_view text) {
  if (text.size() != 49 || text[16] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i != 16 && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
      return false;
  }
  return true;
}

template <std::size_t N>
int indexOf(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// Expects `kind` and `outcome` to be within the name tables, which are indexed without a check.
// Members are written in the order of kMembers.
std::string writeScopeInventoryLine(const ScopeInventoryLine& line) {
  JsonObjectWriter w;
  // Empty texts and zero numbers are left out by these two helpers; the reader gives the same
  // values for an absent member.
  const auto text = [&](std::string_view name, std::u16string_view value) {
    if (!value.empty()) w.addText(name, value);
  };
  const auto number = [&](std::string_view name, std::uint64_t value) {
    if (value != 0) w.unsignedMember(name, value);
  };
  w.unsignedMember("n", line.n);
  w.member("kind", kKindNames[static_cast<std::size_t>(line.kind)]);
  w.member("outcome", kOutcomeNames[static_cast<std::size_t>(line.outcome)]);
  text("name", line.name);
  text("path", line.path);
  text("entry", line.entry);
  text("storage", line.storage);
  text("archiveFormat", line.archiveFormat);
  text("formatId", line.formatId);
  text("fileId", line.fileId);
  // A source that was not read has no byte or match count, which differs from one that was read
  // and holds 0 matches: that one writes its zeros.
  if (line.outcome == ScopeOutcome::searched || line.outcome == ScopeOutcome::incomplete) {
    w.unsignedMember("searchedBytes", line.searchedBytes);
    w.unsignedMember("matches", line.matches);
    if (!line.matchesExact) w.boolMember("matchesExact", false);
  }
  number("scopes", line.scopes);
  text("reason", std::u16string_view(line.reason).substr(0, kMaxReasonChars));
  number("evidenceSource", line.evidenceSource);
  text("series", line.series);
  number("generation", line.generation);
  text("rotationKey", line.rotationKey);
  if (line.current) w.boolMember("current", true);
  std::string out = w.finish();
  // The splitter takes "\n" as the end of a line, so a newline left by the JSON writer goes; the
  // caller adds its own.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Refuses in a fixed order: length, JSON shape, required members, types, unknown members, and then
// the values. The later steps rely on the earlier ones and read members without testing them
// again.
Checked<ScopeInventoryLine> scopeInventoryLine(std::string_view utf8) {
  const auto refuse = [](std::string_view sentence) { return Refusal{asciiToUtf16(sentence)}; };
  if (utf8.size() > kMaxInventoryLineBytes) return refuse(kTooLong);
  auto parsed = parseFlatJsonObject(utf8, true);
  if (!parsed) return refuse("a line is not one flat JSON object");
  const FlatJsonObject& object = *parsed;
  // These three have no default. Their presence is what lets the code below dereference
  // find("kind") and find("outcome") directly.
  for (const auto& required : {"n", "kind", "outcome"}) {
    if (!object.contains(required)) return refuse("a line has a member of the wrong type");
  }
  // Types are checked over the whole object before unknown members are looked for, so a line with
  // both problems gets the type sentence wherever the two members stand.
  for (const auto& [key, value] : object) {
    const Member* member = nullptr;
    for (const auto& known : kMembers) {
      if (known.name == key) member = &known;
    }
    if (member != nullptr && !hasType(value, member->type))
      return refuse("a line has a member of the wrong type");
  }
  for (const auto& [key, value] : object) {
    bool known = false;
    for (const auto& member : kMembers) known = known || member.name == key;
    if (!known) return refuse("a line has a member this Varnek does not know");
  }
  ScopeInventoryLine line;
  const auto unsignedOf = [&](std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? 0 : static_cast<std::uint64_t>(it->second.integer);
  };
  const auto textOf = [&](std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? std::u16string() : utf8ToUtf16(it->second.text);
  };
  const auto flagOf = [&](std::string_view key, bool absent) {
    auto it = object.find(key);
    return it == object.end() ? absent : it->second.flag;
  };
  // Lines are numbered from 1, and 0 stands for "no line" in a source's scopeEntry, so an absent
  // or zero number cannot be linked to.
  line.n = unsignedOf("n");
  if (line.n == 0) return refuse("a line's \"n\" is 0");
  const int kind = indexOf(kKindNames, object.find("kind")->second.text);
  const int outcome = indexOf(kOutcomeNames, object.find("outcome")->second.text);
  if (kind < 0 || outcome < 0) return refuse("a line has an unknown kind or outcome");
  line.kind = static_cast<ScopeEntryKind>(kind);
  line.outcome = static_cast<ScopeOutcome>(outcome);
  const auto fileId = object.find("fileId");
  // An empty id is accepted like an absent one: both mean that the id is all zero.
  if (fileId != object.end() && !fileId->second.text.empty() && !isInventoryFileId(fileId->second.text)) {
    return refuse("a line's \"fileId\" is unreadable");
  }
  line.name = textOf("name");
  line.path = textOf("path");
  line.entry = textOf("entry");
  line.storage = textOf("storage");
  line.archiveFormat = textOf("archiveFormat");
  line.formatId = textOf("formatId");
  line.fileId = textOf("fileId");
  line.searchedBytes = unsignedOf("searchedBytes");
  line.matches = unsignedOf("matches");
  // The absent values mirror the writer, which writes "matchesExact" just when it is false and
  // "current" just when it is true.
  line.matchesExact = flagOf("matchesExact", true);
  // Narrowing loses nothing here, because hasType has already limited the member to 32 bits.
  line.scopes = static_cast<std::uint32_t>(unsignedOf("scopes"));
  line.reason = textOf("reason");
  line.evidenceSource = static_cast<std::uint32_t>(unsignedOf("evidenceSource"));
  line.series = textOf("series");
  line.generation = static_cast<std::uint32_t>(unsignedOf("generation"));
  line.rotationKey = textOf("rotationKey");
  line.current = flagOf("current", false);
  return line;
}

void addToScopeCounts(ScopeCounts& c, const ScopeInventoryLine& line) {
  ++c.entries;
  // Both arrays follow the enumerators' order, as kOutcomeNames and kKindNames do. A line raises
  // one outcome counter and one kind counter, so each group adds up to `entries`.
  std::uint64_t* byOutcome[] = {&c.searched, &c.incomplete, &c.failed, &c.skipped, &c.excluded, &c.notRead};
  std::uint64_t* byKind[] = {&c.file, &c.compressed, &c.archiveEntry, &c.archive, &c.folder, &c.eventLog};
  ++*byOutcome[static_cast<std::size_t>(line.outcome)];
  ++*byKind[static_cast<std::size_t>(line.kind)];
  const bool read = line.outcome == ScopeOutcome::searched || line.outcome == ScopeOutcome::incomplete;
  if (read && line.matches > 0) ++c.withMatches;
  if (line.evidenceSource != 0) ++c.evidenceSources;
  // Only a source that was read has matches to count, exactly or not; its line keeps them alone, so a
  // package counts the same from the lines it wrote as from the lines read back.
  if (!read) return;
  c.matches += line.matches;
  // One inexact line makes the total inexact for good.
  c.matchesExact = c.matchesExact && line.matchesExact;
}

// Keeps a reference to `sources`, which must outlive the check. The map holds the link from line
// to source, so checkLine can test it from the line's side; a scopeEntry of 0 names no line and is
// left out.
ScopeInventoryCheck::ScopeInventoryCheck(const std::vector<ManifestSource>& sources) : sources_(sources) {
  for (const auto& source : sources) {
    if (source.scopeEntry != 0) sourceOfEntry_[source.scopeEntry] = source.index;
  }
}

void ScopeInventoryCheck::checkLine(std::string_view utf8) {
  // The first problem ends the checking: later lines are neither parsed nor counted, and the
  // counts stay as they were.
  if (!problem_.empty()) return;
  auto line = scopeInventoryLine(utf8);
  if (!line) {
    problem_ = format(u"line {}: {}", expected_, line.problem());
    return;
  }
  // Numbers must run 1, 2, 3 without a gap or a repeat, so a removed, doubled or moved line shows
  // at the first place where it breaks the row.
  if (line->n != expected_) {
    problem_ = format(u"line {} is numbered {}", expected_, line->n);
    return;
  }
  // The source's number is its position in the manifest counted from 1, and 0 means none. The
  // range test must come first, as it guards the index `named - 1`.
  const std::uint32_t named = line->evidenceSource;
  if (named > sources_.size() || (named != 0 && sources_[named - 1].scopeEntry != line->n)) {
    problem_ = format(u"line {} names source {}, which does not name it back", line->n, named);
    return;
  }
  // The other direction: a source may claim this line while the line names no source or another
  // one.
  if (auto it = sourceOfEntry_.find(line->n); it != sourceOfEntry_.end() && it->second != named) {
    problem_ = format(u"source {} names line {}, which does not name it back", it->second, line->n);
    return;
  }
  addToScopeCounts(counts_, *line);
  // `expected_` starts at 1, so after 100,000 lines it is 100,001 and still passes; the next line
  // makes it 100,002 and sets the problem.
  if (++expected_ > kMaxInventoryLines + 1) problem_ = u"more lines than an inventory holds";
}

// Chunks may end anywhere, since an unfinished line waits in `pending_`. The status is ok whatever
// the lines hold; what is wrong with them is found in the check's problem().
Status ScopeInventorySplitter::consume(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    if (byte != '\n') {
      if (overlong_) continue;
      pending_.push_back(static_cast<char>(byte));
      // A line of exactly 65,536 bytes is still taken. One byte more drops what was gathered and
      // skips up to the next "\n", so a line without an end cannot fill the memory.
      if (pending_.size() > kMaxInventoryLineBytes) {
        check_.problem_ = asciiToUtf16(kTooLong);
        overlong_ = true;
        pending_.clear();
      }
      continue;
    }
    if (!overlong_) check_.checkLine(pending_);
    overlong_ = false;
    pending_.clear();
  }
  return ok();
}

void ScopeInventorySplitter::finish() {
  // An inventory that ends with "\n" leaves nothing pending, so no empty last line is checked.
  if (!pending_.empty() && !overlong_) check_.checkLine(pending_);
  pending_.clear();
}

}  // namespace qv
