/*
 * Hands complete request heads to parseHttpRequestHead and compares the output of
 * writeHttpResponse byte for byte, without a socket. Heads are given without their closing blank
 * line. A fault is reported in the returned request itself, through errorStatus and errorMessage,
 * and an errorStatus of 0 means that the head was accepted.
 */
#include "mcp/http/HttpRequestParser.h"

#include <gtest/gtest.h>

#include "mcp/http/HttpResponseWriter.h"

namespace qv {
namespace {

// One head that must be refused, with the exact status and text the client is to see.
struct RefusedHead {
  std::string head;
  int status;
  const char* message;
};

TEST(HttpRequestParserTest, RefusesMalformedHeadsWithTheirStatusAndText) {
  // Makes 65 header lines, one more than the 64 accepted further down. The names all differ, so
  // repetition cannot be the reason for the refusal.
  const std::string manyHeaders = [] {
    std::string head = "GET /mcp HTTP/1.1";
    for (int i = 0; i < 65; ++i) head += "\r\nx-h" + std::to_string(i) + ": v";
    return head;
  }();
  // Each head breaks one rule, so the message shows which check caught it. In "GET /a b HTTP/1.1"
  // the extra space counts as part of the target, not of the version. Chunked coding is refused
  // even beside a valid Content-Length, and two lengths conflict only if they differ.
  const RefusedHead cases[] = {
      {"GET/mcpHTTP/1.1", 400, "Malformed request line"},
      {"GET /mcp", 400, "Malformed request line"},
      {"get /mcp HTTP/1.1", 400, "Malformed method"},
      {" /mcp HTTP/1.1", 400, "Malformed method"},
      {"GET mcp HTTP/1.1", 400, "Malformed target"},
      {"GET /a b HTTP/1.1", 400, "Malformed target"},
      {"GET /mcp HTTP/2.0", 505, "HTTP/1.1 only"},
      {"GET /mcp HTTP/1.1\r\n folded: x", 400, "Malformed header line"},
      {"GET /mcp HTTP/1.1\r\nno-colon", 400, "Malformed header name"},
      {"GET /mcp HTTP/1.1\r\n: empty", 400, "Malformed header name"},
      {"GET /mcp HTTP/1.1\r\nbad name: x", 400, "Malformed header name"},
      {std::string("GET /mcp HTTP/1.1\r\nx: a\x01z"), 400, "Control characters in a header"},
      {manyHeaders, 431, "Too many header lines"},
      {"POST /mcp HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked", 411,
       "A Content-Length body is required (chunked bodies are not accepted)"},
      {"POST /mcp HTTP/1.1", 411, "Content-Length is required"},
      {"POST /mcp HTTP/1.1\r\nContent-Length: 1234567890123", 400, "Invalid Content-Length"},
      {"POST /mcp HTTP/1.1\r\nContent-Length: +5", 400, "Invalid Content-Length"},
      {"POST /mcp HTTP/1.1\r\nContent-Length: 1 2", 400, "Invalid Content-Length"},
      {"POST /mcp HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6", 400, "Conflicting Content-Length"},
  };
  for (const auto& [head, status, message] : cases) {
    const HttpRequest request = parseHttpRequestHead(head);
    EXPECT_EQ(request.errorStatus, status) << head;
    EXPECT_EQ(request.errorMessage, message) << head;
  }
}

TEST(HttpRequestParserTest, ReadsHeadersLengthsAndConnectionWishes) {
  // Mixes what must be tolerated: blanks around the host, leading zeros in the length, the same
  // length given twice, bytes above ASCII in a value, and header names and options in any case.
  std::string head =
      "POST /mcp?x=1 HTTP/1.1\r\nHost:  localhost \t\r\nContent-Length: 0012\r\n"
      "content-length: 0012\r\nX-Bytes: caf\xc3\xa9\r\nExpect: 100-Continue\r\nConnection: Close";
  HttpRequest request = parseHttpRequestHead(head);
  ASSERT_EQ(request.errorStatus, 0) << request.errorMessage;
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/mcp?x=1");
  EXPECT_EQ(request.contentLength, 12u);
  EXPECT_TRUE(request.http11);
  // HTTP/1.1 keeps connections by default, so this comes from "Close", matched without regard to
  // case.
  EXPECT_FALSE(request.keepAlive);
  EXPECT_TRUE(request.expectContinue);
  ASSERT_EQ(request.values("host").size(), 1u);
  EXPECT_EQ(request.values("host")[0], "localhost");
  EXPECT_EQ(*request.first("x-bytes"), "caf\xc3\xa9");
  // Equal repeats are accepted as one length, but both lines stay in the header list.
  EXPECT_EQ(request.values("content-length").size(), 2u);

  // The reverse case: the old version with an express wish to stay open. A GET may leave out
  // Content-Length and then has length 0, where a POST is refused with 411.
  request = parseHttpRequestHead("GET /mcp HTTP/1.0\r\nConnection: keep-alive");
  EXPECT_EQ(request.errorStatus, 0);
  EXPECT_FALSE(request.http11);
  EXPECT_TRUE(request.keepAlive);
  EXPECT_EQ(request.contentLength, 0u);

  std::string sixtyFour = "GET /mcp HTTP/1.1";
  for (int i = 0; i < 64; ++i) sixtyFour += "\r\nx: v";
  EXPECT_EQ(parseHttpRequestHead(sixtyFour).errorStatus, 0);
}

TEST(HttpResponseWriterTest, FramesChunkedOrByLengthAndDropsHeadersThatWouldSplitTheResponse) {
  HttpResponse response;
  response.status = 200;
  response.contentType = "application/json";
  response.body = "{}";
  // The second header has a line break in its value and the third in its name. Both are left out
  // whole, while the good one before them is written.
  response.headers = {{"Mcp-Session-Id", "abc"}, {"X-Evil", "a\r\nSet-Cookie: x"}, {"X\nName", "v"}};
  // The first flag allows chunked framing and the second keeps the connection open. The body "{}"
  // becomes one chunk of size 2, followed by the closing chunk of size 0.
  EXPECT_EQ(writeHttpResponse(response, HttpFraming{true, true}),
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n"
            "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nMcp-Session-Id: abc\r\n"
            "Connection: keep-alive\r\n\r\n2\r\n{}\r\n0\r\n\r\n");
  // HTTP/1.0 clients get Content-Length and the connection is always closed.
  EXPECT_EQ(
      writeHttpResponse(plainHttpResponse(413, "The request body is too large"), HttpFraming{false, true}),
      "HTTP/1.1 413 Content Too Large\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 30\r\n"
      "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n"
      "The request body is too large\n");
  // A status without a known phrase is written as "Error", a missing content type gives no header
  // line, and an empty body consists of the closing chunk alone.
  HttpResponse empty;
  empty.status = 299;
  EXPECT_EQ(writeHttpResponse(empty, HttpFraming{true, false}),
            "HTTP/1.1 299 Error\r\nTransfer-Encoding: chunked\r\nCache-Control: no-store\r\n"
            "X-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n0\r\n\r\n");
}

}  // namespace
}  // namespace qv
