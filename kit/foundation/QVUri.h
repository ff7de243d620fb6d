// A URI value: scheme, user and password, host, port, folder path, file and query items, with
// percent-encoding and conversion to and from QVFilePath. Also the kit's slash conversions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QVFilePath.h"
#include "QVStatus.h"

namespace Quovane {

struct QVUriQueryItem {
  std::string name;
  std::string value;
  std::string separator;
};

class QVUri {
 public:
  enum Kind : int32_t { KIND_LOCAL = 1, KIND_NETWORK = 2, KIND_INCOMPLETE = 3 };

  QVUri() = default;
  QVUri(const QVUri &other) = default;
  QVUri &operator=(const QVUri &other) = default;
  explicit QVUri(const char *text);
  // scheme "file"; absolute paths give the network form, so that the text starts with "file:///".
  explicit QVUri(const QVFilePath &path);

  // Null texts store the empty text; every setter recomputes the kind.
  void setScheme(const char *scheme);
  void setUser(const char *user);
  void setPassword(const char *password);
  void setHost(const char *host);
  // Negative values store -1, no port.
  void setPort(int32_t port);
  void setPath(const char *path);
  void setFile(const char *file);

  const std::string &getScheme() const { return scheme_; }
  const std::string &getUser() const { return user_; }
  const std::string &getPassword() const { return password_; }
  const std::string &getHost() const { return host_; }
  int32_t getPort() const { return port_; }
  const std::string &getPath() const { return path_; }
  const std::string &getFile() const { return file_; }
  const std::string &getSchemeSeparator() const { return separator_; }
  const std::vector<QVUriQueryItem> &getQuery() const { return query_; }
  int32_t getKind() const { return kind_; }

  void addQueryItem(const char *name, const char *value);
  // The value of the first item of that exact name, or null.
  const char *getQueryValue(const char *name) const;
  void removeQueryItem(const char *name);
  void appendQuery(const QVUri &other);
  void foldQueryNames(bool lower);

  std::string getAuthority() const;
  std::string toString(bool encode) const;
  // The caller frees the text with delete[]; null when memory runs out.
  char *toNewString(bool encode) const;
  bool operator==(const QVUri &other) const { return toString(false) == other.toString(false); }
  bool operator!=(const QVUri &other) const { return !(*this == other); }

  // QV_STATUS_URI_NOT_FILE for a network URI of another scheme than "file". The text goes into out as
  // UTF-8 or, when utf8 is false, as text in the system code page.
  QVStatusCode toFilePath(QVFilePath &out, bool utf8) const;

  static std::string escape(const char *text);
  static std::string unescape(const char *text);
  static void toForwardSlashes(char *text);
  static void toBackslashes(char *text);
  static void toForwardSlashes(std::string &text);
  static void toBackslashes(std::string &text);

 private:
  void updateKind();
  void parse(const std::string &text);
  void parseNetwork(const std::string &rest, bool hasScheme);
  void parseFile(const std::string &rest);
  void parseQuery(const std::string &text);

  std::string scheme_;
  std::string user_;
  std::string password_;
  std::string host_;
  int32_t port_ = -1;
  std::string path_;
  std::string file_;
  std::string separator_;
  std::vector<QVUriQueryItem> query_;
  int32_t kind_ = KIND_INCOMPLETE;
};

}  // namespace Quovane
