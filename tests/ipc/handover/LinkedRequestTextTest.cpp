#include "ipc/handover/LinkedRequestText.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

const std::string kGroup(32, 'a');
const std::string kInstance(32, 'b');
const std::string kParent(32, 'c');

std::string requestText(const std::string& extra, const std::string& sources = "[]") {
  return "{\"version\":1,\"group\":\"" + kGroup + "\",\"instance\":\"" + kInstance + "\",\"parent\":\"" +
         kParent + "\",\"parentPid\":42" + extra + ",\"sources\":" + sources + "}";
}

// The message of a refused request, or "accepted".
std::string refusal(const std::string& text) {
  auto read = readLinkedGroupRequest(text);
  if (read) return "accepted";
  return utf16ToUtf8(read.problem());
}

TEST(LinkedRequestText, WritesTheExactTextAndReadsItBack) {
  LinkedGroupRequest request;
  request.group = utf8ToUtf16(kGroup);
  request.instance = utf8ToUtf16(kInstance);
  request.parent = utf8ToUtf16(kParent);
  request.parentPid = 4242;
  request.active = 1;
  request.copyViewState = true;
  request.placement = std::make_pair(-5, 100000);
  LinkedSource file;
  file.path = u"/var/log/\"q\".log";
  file.format = u"syslog";
  file.caret = 10;
  file.identity = LinkedFileIdentity{7, {}};
  file.identity->fileId[15] = 0xab;
  file.size = 99;
  file.time = LinkedSourceTime{3, 123};
  file.paused = true;
  LinkedSource events;
  events.kind = 1;
  events.path = u"eventlog://local/System";
  events.wrap = true;
  request.sources = {file, events};
  const std::string text = writeLinkedGroupRequest(request);
  EXPECT_EQ(text,
            "{\"version\":1,\"group\":\"" + kGroup + "\",\"instance\":\"" + kInstance + "\",\"parent\":\"" +
                kParent +
                "\",\"parentPid\":4242,\"active\":1,\"copyViewState\":true,\"placeX\":-5,\"placeY\":100000,"
                "\"sources\":[{\"kind\":\"file\",\"path\":\"/var/log/\\\"q\\\".log\",\"format\":\"syslog\","
                "\"caret\":10,\"volume\":7,\"fileId\":\"000000000000000000000000000000ab\",\"size\":99,"
                "\"timeKind\":\"timeOfDay\",\"time\":123,\"paused\":true},"
                "{\"kind\":\"eventlog\",\"path\":\"eventlog://local/System\",\"wrap\":true}]}");
  auto read = readLinkedGroupRequest(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->parentPid, 4242u);
  EXPECT_EQ(read->active, 1u);
  EXPECT_EQ(read->placement, request.placement);
  ASSERT_EQ(read->sources.size(), 2u);
  EXPECT_EQ(read->sources[0].path, file.path);
  EXPECT_EQ(read->sources[0].caret, 10u);
  ASSERT_TRUE(read->sources[0].identity);
  EXPECT_EQ(read->sources[0].identity->fileId, file.identity->fileId);
  EXPECT_EQ(read->sources[0].identity->volume, 7u);
  ASSERT_TRUE(read->sources[0].time);
  EXPECT_EQ(read->sources[0].time->kind, 3);
  EXPECT_EQ(read->sources[0].time->ticks, 123);
  EXPECT_TRUE(read->sources[0].paused);
  EXPECT_EQ(read->sources[1].kind, 1);
  EXPECT_TRUE(read->sources[1].wrap);
}

TEST(LinkedRequestText, RefusesWhatBreaksARule) {
  const std::string source = "{\"kind\":\"file\",\"path\":\"/a\"}";
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {std::string(524289, ' '), "the request is too large"},
      {"{", "not JSON: "},
      {"{\"version\":2,\"group\":\"x\"}", "request version 2 is not known to this Varnek (1)"},
      {"{\"group\":\"" + kGroup + "\",\"instance\":\"" + kInstance + "\",\"parent\":\"" + kParent +
           "\",\"sources\":[]}",
       "request version 0 is not known to this Varnek (1)"},
      {requestText(",\"other\":1"), "request: unknown member \"other\""},
      {requestText(",\"active\":65"), "request: \"active\" must be a whole number up to 64"},
      {requestText(",\"copyViewState\":1"), "request: \"copyViewState\" must be true or false"},
      {requestText(",\"placeX\":3"), "request: a placement needs placeX and placeY"},
      {requestText(",\"placeX\":-100000,\"placeY\":0"), "accepted"},
      {requestText(",\"placeX\":100001,\"placeY\":0"), "request: \"placeX\" must be a screen coordinate"},
      {requestText(",\"placeX\":1.5,\"placeY\":0"), "request: \"placeX\" must be a screen coordinate"},
      {"{\"version\":1,\"group\":\"" + std::string(32, 'A') + "\",\"instance\":\"" + kInstance +
           "\",\"parent\":\"" + kParent + "\",\"sources\":[]}",
       "request: an id is not a Varnek instance id"},
      {"{\"version\":1,\"instance\":\"" + kInstance + "\",\"parent\":\"" + kParent + "\",\"sources\":[]}",
       "request: no \"group\""},
      {"{\"version\":1,\"group\":\"\",\"instance\":\"" + kInstance + "\",\"parent\":\"" + kParent +
           "\",\"sources\":[]}",
       "request: \"group\" must be text of 1 to 32 characters"},
      {"{\"version\":1,\"group\":\"" + kGroup + "\",\"instance\":\"" + kInstance + "\",\"parent\":\"" +
           kParent + "\"}",
       "request: no \"sources\" list"},
      {requestText(
           "", "[" +
                   [&] {
                     std::string many = source;
                     for (int i = 1; i < 65; ++i) many += "," + source;
                     return many;
                   }() +
                   "]"),
       "request: more than 64 sources"},
      {requestText("", "[{\"kind\":\"File\",\"path\":\"/a\"}]"), "source 1: unknown kind \"File\""},
      {requestText("", "[" + source + ",{\"kind\":\"file\"}]"), "source 2: no \"path\""},
      {requestText("", "[{\"kind\":\"file\",\"path\":\"/a\",\"fileId\":\"\"}]"), "accepted"},
      {requestText("", "[{\"kind\":\"file\",\"path\":\"/a\",\"fileId\":\"" + std::string(31, 'f') + "\"}]"),
       "source 1: \"fileId\" must be 32 hex digits"},
      {requestText("", "[{\"kind\":\"file\",\"path\":\"/a\",\"timeKind\":\"utc\"}]"),
       "source 1: unknown timeKind \"utc\""},
      {requestText("", "[{\"kind\":\"file\",\"path\":\"/a\",\"time\":9223372036854775808}]"),
       "source 1: \"time\" must be a whole number up to 9223372036854775807"},
  };
  for (const Case& c : cases) {
    const std::string got = refusal(c.text);
    EXPECT_TRUE(got.starts_with(c.expected)) << c.expected << " / " << got;
  }
}

TEST(LinkedRequestText, ActiveAndAbsentValuesFallBack) {
  auto read =
      readLinkedGroupRequest(requestText(",\"active\":5",
                                         "[{\"kind\":\"file\",\"path\":\"/a\",\"caret\":18446744073709551615,"
                                         "\"volume\":3},{\"kind\":\"file\",\"path\":\"/b\",\"time\":5}]"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->active, 0u);
  EXPECT_FALSE(read->sources[0].caret);
  EXPECT_FALSE(read->sources[0].identity);  // a volume without a file id is no identity
  EXPECT_FALSE(read->sources[1].time);      // a time without its kind is no time
}

TEST(LinkedRequestText, WindowLists) {
  std::vector<LinkedWindowInfo> windows = {{std::u16string(32, u'1'), 1, std::u16string(600, u't'), true},
                                           {std::u16string(32, u'2'), 2, u"second \"one\"", false}};
  const std::string text = writeLinkedWindowList(windows);
  EXPECT_TRUE(
      text.starts_with("{\"windows\":[{\"instance\":\"11111111111111111111111111111111\",\"window\":1,"
                       "\"primary\":true,\"title\":\"ttt"))
      << text;
  auto read = readLinkedWindowList(text);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[0].title.size(), 512u);
  EXPECT_EQ((*read)[1].title, u"second \"one\"");
  EXPECT_FALSE((*read)[1].primary);

  const auto listOf = [](int count) {
    std::vector<LinkedWindowInfo> many(count, LinkedWindowInfo{std::u16string(32, u'e'), 3, u"t", false});
    return writeLinkedWindowList(many);
  };
  EXPECT_TRUE(readLinkedWindowList(listOf(33)));
  EXPECT_TRUE(readLinkedWindowList("{\"windows\":[]}"));
  const std::pair<std::string, std::string> refused[] = {
      {listOf(34), "windows: a list of the group's windows is required"},
      {"{\"windows\":[{\"instance\":\"" + std::string(32, 'e') + "\",\"window\":0}]}",
       "window: a bad id or number"},
      {"{\"windows\":[{\"instance\":\"" + std::string(32, 'E') + "\",\"window\":2}]}",
       "window: a bad id or number"},
      {"{\"list\":[]}", "windows: unknown member \"list\""},
      {std::string(65537, ' '), "the list is too large"},
  };
  for (const auto& [listText, expected] : refused) {
    auto failed = readLinkedWindowList(listText);
    ASSERT_FALSE(failed) << expected;
    EXPECT_EQ(utf16ToUtf8(failed.problem()), expected);
  }
}

}  // namespace
}  // namespace qv
