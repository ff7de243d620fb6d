/*
 * Checks how a URI is split into parts, edited and put together again, and how it converts to and
 * from file paths with drive letters or server names. Table rows parse a text, compare its parts
 * and then compare the rebuilt text, which may differ from the input because parsing normalizes
 * it. The setter and query tests work on one object throughout, so their steps depend on order and
 * each expectation includes the edits before it. Escaping and slash conversion are tested apart,
 * as static functions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QVFilePath.h"
#include "QVUri.h"

using namespace Quovane;

TEST(Uri, ParsesAndRebuildsTexts) {
  struct Case {
    const char *text;
    const char *scheme, *user, *password, *host;
    // -1 stands for no port, which is also what a number too large for the field gives.
    int32_t port;
    const char *path, *file;
    int32_t kind;
    const char *rebuilt;
  };
  // Scheme and host come back in lower case, while user and password keep their spelling. A colon
  // with no digits stays in the host ("h:"), but with an overflowing number it is dropped along
  // with the port. "C|" is read as the drive "C:".
  const Case cases[] = {
      {"http://user:pw@Host:8080/dir/f.html?a=1&b=2", "http", "user", "pw", "host", 8080, "/dir", "f.html", 2,
       "http://user:pw@host:8080/dir/f.html?a=1&b=2"},
      {"HTTP://Example.COM/f.html", "http", "", "", "example.com", -1, "", "f.html", 2, "http://example.com/f.html"},
      {"ftp://h:/x", "ftp", "", "", "h:", -1, "", "x", 2, "ftp://h:/x"},
      {"ftp://h:99999999999/x", "ftp", "", "", "h", -1, "", "x", 2, "ftp://h/x"},
      {"dir/sub/f.txt?k=v", "", "", "", "", -1, "dir/sub", "f.txt", 1, "dir/sub/f.txt?k=v"},
      {"file:///C:/img/a.sid", "file", "", "", "", -1, "C:/img", "a.sid", 2, "file:///C:/img/a.sid"},
      {"file:///C|/img/a.sid", "file", "", "", "", -1, "C:/img", "a.sid", 2, "file:///C:/img/a.sid"},
      {"file:///data/x.sid", "file", "", "", "", -1, "/data", "x.sid", 2, "file:///data/x.sid"},
      {"file://Server/share/x.sid", "file", "", "", "server", -1, "share", "x.sid", 2, "file://server/share/x.sid"},
      {"file:C:\\img\\a.sid", "file", "", "", "", -1, "C:/img", "a.sid", 2, "file:/C:/img/a.sid"},
  };
  for (const Case &c : cases) {
    const QVUri uri(c.text);
    EXPECT_EQ(uri.getScheme(), c.scheme) << c.text;
    EXPECT_EQ(uri.getUser(), c.user) << c.text;
    EXPECT_EQ(uri.getPassword(), c.password) << c.text;
    EXPECT_EQ(uri.getHost(), c.host) << c.text;
    EXPECT_EQ(uri.getPort(), c.port) << c.text;
    EXPECT_EQ(uri.getPath(), c.path) << c.text;
    EXPECT_EQ(uri.getFile(), c.file) << c.text;
    EXPECT_EQ(uri.getKind(), c.kind) << c.text;
    EXPECT_EQ(uri.toString(false), c.rebuilt) << c.text;
  }
}

TEST(Uri, BuildsFromFilePaths) {
  const QVUri absolute(QVFilePath("C:\\img\\a.sid"));
  EXPECT_EQ(absolute.getScheme(), "file");
  EXPECT_EQ(absolute.getPath(), "C:/img");
  EXPECT_EQ(absolute.getFile(), "a.sid");
  EXPECT_EQ(absolute.toString(false), "file:///C:/img/a.sid");
  EXPECT_EQ(QVUri(QVFilePath("img\\a.sid")).toString(false), "img/a.sid");
  EXPECT_EQ(QVUri(QVFilePath("C:\\a")).toString(false), "file:///C:/a");
  EXPECT_TRUE(absolute == QVUri("file:///C:/img/a.sid"));
  EXPECT_TRUE(absolute != QVUri("file:///C:/img/b.sid"));
}

TEST(Uri, ConvertsBackToFilePaths) {
  struct Case {
    const char *text;
    QVStatusCode status;
    const char *path;
  };
  // A host becomes the server of a "\\server\share" path, and a text without a scheme converts as
  // a relative path.
  const Case cases[] = {
      {"file:///C:/img/a.sid", QV_STATUS_SUCCESS, "C:\\img\\a.sid"},
      {"file://server/share/x", QV_STATUS_SUCCESS, "\\\\server\\share\\x"},
      {"dir/f.txt", QV_STATUS_SUCCESS, "dir\\f.txt"},
      {"http://host/f.html", QV_STATUS_URI_NOT_FILE, ""},
  };
  for (const Case &c : cases) {
    QVFilePath path;
    EXPECT_EQ(QVUri(c.text).toFilePath(path, true), c.status) << c.text;
    EXPECT_STREQ(path.getUtf8() != nullptr ? path.getUtf8() : "", c.path) << c.text;
  }
}

TEST(Uri, SettersRecomputeTheKindAndSeparator) {
  QVUri uri;
  EXPECT_EQ(uri.getKind(), 3);
  EXPECT_EQ(uri.toString(false), "");
  uri.setFile("a.txt");
  EXPECT_EQ(uri.getKind(), 1);
  uri.setScheme("HTTP");
  uri.setHost("Example.org");
  EXPECT_EQ(uri.getKind(), 2);
  uri.setPath("my dir");
  // Negative ports are stored as -1, so the authority below has no colon.
  uri.setPort(-7);
  EXPECT_EQ(uri.getPort(), -1);
  EXPECT_EQ(uri.getAuthority(), "example.org");
  uri.setUser("u");
  uri.setPort(81);
  EXPECT_EQ(uri.getAuthority(), "u@example.org:81");
  EXPECT_EQ(uri.toString(true), "http://u@example.org:81/my%20dir/a.txt");
  std::unique_ptr<char[]> text(uri.toNewString(false));
  EXPECT_STREQ(text.get(), "http://u@example.org:81/my dir/a.txt");
  uri.setScheme("file");
  EXPECT_EQ(uri.getSchemeSeparator(), ":/");
  uri.setScheme("mailto");
  EXPECT_EQ(uri.getSchemeSeparator(), ":");
  uri.setScheme("gopher");
  EXPECT_EQ(uri.getSchemeSeparator(), ":");
  // Null is accepted and clears the host. The URI then has kind 3, like the empty one at the
  // start, although its path and file were set.
  uri.setHost(nullptr);
  EXPECT_EQ(uri.getKind(), 3);
}

TEST(Uri, QueryItemsKeepTheirOrder) {
  // "stop" has no '=' and ends query parsing, so "c=4" is lost and three items remain.
  QVUri uri("http://h/f?a=1&B=2&a=3&stop&c=4");
  ASSERT_EQ(uri.getQuery().size(), 3u);
  EXPECT_STREQ(uri.getQueryValue("a"), "1");
  EXPECT_EQ(uri.getQueryValue("c"), nullptr);
  uri.addQueryItem("t", "x y:z");
  // A query writes a space as '+' and escapes ':', unlike the path, where a space becomes %20.
  EXPECT_EQ(uri.toString(true), "http://h/f?a=1&B=2&a=3&t=x+y%3Az");
  // Both items named "a" go, not just the first one that lookup returns.
  uri.removeQueryItem("a");
  EXPECT_EQ(uri.toString(false), "http://h/f?B=2&t=x y:z");
  uri.foldQueryNames(true);
  EXPECT_STREQ(uri.getQueryValue("b"), "2");
  uri.foldQueryNames(false);
  EXPECT_STREQ(uri.getQueryValue("T"), "x y:z");
  uri.appendQuery(QVUri("x?m=1"));
  // Appending a URI to itself must add only the items held at the call, 3 + 3 = 6; a loop bounded
  // by the growing list would not end.
  uri.appendQuery(uri);
  EXPECT_EQ(uri.getQuery().size(), 6u);
  EXPECT_EQ(uri.getQuery().back().name, "m");
}

TEST(Uri, EscapesAndUnescapes) {
  struct Case {
    const char *plain, *escaped;
  };
  const Case escapes[] = {{"a b%", "a%20b%25"}, {"x\\y~\xe9", "x%5Cy%7E%E9"}, {"a/b:c", "a/b:c"}, {"", ""}};
  for (const Case &c : escapes) EXPECT_EQ(QVUri::escape(c.plain), c.escaped) << c.plain;
  // The expected result comes first and the input second. An escape that is cut short or has
  // non-hex digits passes through unchanged.
  const Case unescapes[] = {{"a bA", "a+b%41"}, {"\xab", "%aB"}, {"%4", "%4"}, {"%", "%"}, {"%zz", "%zz"}};
  for (const Case &c : unescapes) EXPECT_EQ(QVUri::unescape(c.escaped), c.plain) << c.escaped;
}

TEST(Uri, SlashConversions) {
  // An array, not a pointer to a literal, because the conversion writes in place.
  char text[] = "a\\b\\c";
  QVUri::toForwardSlashes(text);
  EXPECT_STREQ(text, "a/b/c");
  char plain[] = "abc";
  QVUri::toForwardSlashes(plain);
  EXPECT_STREQ(plain, "abc");
  QVUri::toBackslashes(text);
  EXPECT_STREQ(text, "a\\b\\c");
  std::string value = "C:\\img/a";
  QVUri::toForwardSlashes(value);
  EXPECT_EQ(value, "C:/img/a");
  QVUri::toBackslashes(value);
  EXPECT_EQ(value, "C:\\img\\a");
}
