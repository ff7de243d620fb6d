/*
 * Splits a URI into scheme, user, password, host, port, path, file and query items, and joins
 * these parts again as a URI text or a file path. parse takes off the scheme and hands the rest to
 * parseFile or parseNetwork, which passes a query on to parseQuery. Each set method ends in
 * updateKind, and kind_ then decides whether toString writes scheme and authority, only path, file
 * and query, or nothing. Parts are kept without escaping or unescaping them; toString escapes when
 * asked to encode.
 */
#include "QVUri.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "QVStringUtils.h"

namespace Quovane {

namespace {

// Lets the public methods treat a null text as an empty part.
std::string textOf(const char *text) { return text != nullptr ? std::string(text) : std::string(); }

std::string lowered(const std::string &text) { return QVStringUtils::toLower(text.c_str()); }

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The port's leading decimal digits; a number beyond the 32-bit range, or a negative one, is no port.
int32_t portOf(const std::string &text) {
  // strtol sets errno only on failure, so an older ERANGE would otherwise be taken for this
  // call's.
  errno = 0;
  const long port = std::strtol(text.c_str(), nullptr, 10);
  // The last test matters where long has 64 bits and a number above 2147483647 raises no ERANGE.
  // The answer -1 stands for no port, as in setPort.
  if (errno == ERANGE || port < 0 || port > std::numeric_limits<int32_t>::max()) return -1;
  return static_cast<int32_t>(port);
}

// The pieces of text between separators, empty ones included.
std::vector<std::string> piecesOf(const std::string &text, char separator) {
  // "a//b" split at '/' gives "a", "" and "b"; an empty text gives one empty piece, so the result
  // is never empty.
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return pieces;
    start = end + 1;
  }
}

// A query item's text when encoding: ' ' as "+" and ':' as "%3A".
std::string queryEncoded(const std::string &text) {
  std::string encoded;
  for (char c : text) {
    if (c == ' ') {
      encoded += '+';
    } else if (c == ':') {
      encoded += "%3A";
    } else {
      encoded += c;
    }
  }
  return encoded;
}

}  // namespace

QVUri::QVUri(const char *text) { parse(textOf(text)); }

QVUri::QVUri(const QVFilePath &path) : scheme_("file"), separator_("://") {
  const QVFilePath parent = path.getParent();
  path_ = textOf(parent.getUtf8());
  // toString puts the '/' between path and file itself, so path_ is kept without one at its end.
  if (!path_.empty() && path_.back() == '\\') path_.pop_back();
  toForwardSlashes(path_);
  file_ = path.getFileName();
  // For a name that is empty or all backslashes the search gives npos, which min turns into the
  // whole length.
  file_.erase(0, std::min(file_.find_first_not_of('\\'), file_.size()));
  while (!file_.empty() && file_.back() == '\\') file_.pop_back();
  // Set directly, because updateKind would never answer KIND_NETWORK while the host is empty.
  kind_ = path.isAbsolute() ? KIND_NETWORK : KIND_LOCAL;
}

// A scheme other than these four keeps the separator that was there before.
void QVUri::setScheme(const char *scheme) {
  scheme_ = lowered(textOf(scheme));
  if (scheme_ == "http" || scheme_ == "ftp") {
    separator_ = "://";
  } else if (scheme_ == "file") {
    separator_ = ":/";
  } else if (scheme_ == "mailto") {
    separator_ = ":";
  }
  updateKind();
}

void QVUri::setUser(const char *user) {
  user_ = textOf(user);
  updateKind();
}

void QVUri::setPassword(const char *password) {
  password_ = textOf(password);
  updateKind();
}

void QVUri::setHost(const char *host) {
  host_ = lowered(textOf(host));
  updateKind();
}

void QVUri::setPort(int32_t port) {
  // Every negative value becomes -1, so there is a single form of "no port".
  port_ = port < 0 ? -1 : port;
  updateKind();
}

void QVUri::setPath(const char *path) {
  path_ = textOf(path);
  updateKind();
}

void QVUri::setFile(const char *file) {
  file_ = textOf(file);
  updateKind();
}

// Scheme and host together make a network URI. Without both, a user or password, or the lack of
// both path and file, leaves it incomplete. parse and the path constructor set kind_ by rules of
// their own, and the next set method called decides it anew by these.
void QVUri::updateKind() {
  if (!scheme_.empty() && !host_.empty()) {
    kind_ = KIND_NETWORK;
  } else if ((path_.empty() && file_.empty()) || !user_.empty() || !password_.empty()) {
    kind_ = KIND_INCOMPLETE;
  } else {
    kind_ = KIND_LOCAL;
  }
}

// Names may repeat; items keep the order in which they were added.
void QVUri::addQueryItem(const char *name, const char *value) {
  query_.push_back(QVUriQueryItem{textOf(name), textOf(value), "="});
}

// Answers the first item with exactly this name, or null when there is none. The pointer leads
// into query_, so it must not be used after the items change.
const char *QVUri::getQueryValue(const char *name) const {
  const std::string wanted = textOf(name);
  for (const QVUriQueryItem &item : query_) {
    if (item.name == wanted) return item.value.c_str();
  }
  return nullptr;
}

// Removes every item of that name, not just the first that getQueryValue would find.
void QVUri::removeQueryItem(const char *name) {
  const std::string unwanted = textOf(name);
  query_.erase(
      std::remove_if(query_.begin(), query_.end(), [&](const QVUriQueryItem &item) { return item.name == unwanted; }),
      query_.end());
}

void QVUri::appendQuery(const QVUri &other) {
  const std::vector<QVUriQueryItem> items = other.query_;  // other may be this URI
  query_.insert(query_.end(), items.begin(), items.end());
}

void QVUri::foldQueryNames(bool lower) {
  for (QVUriQueryItem &item : query_) {
    item.name = lower ? QVStringUtils::toLower(item.name.c_str()) : QVStringUtils::toUpper(item.name.c_str());
  }
}

// A password is written only along with a user: "bob", "pw", "host" and 80 give "bob:pw@host:80".
std::string QVUri::getAuthority() const {
  std::string authority;
  if (!user_.empty()) {
    authority = user_;
    if (!password_.empty()) authority += ":" + password_;
    authority += "@";
  }
  authority += host_;
  // Port 0 is written too; only a negative port means none.
  if (port_ >= 0) {
    std::string port;
    QVStringUtils::intToString(port_, port);
    authority += ":" + port;
  }
  return authority;
}

std::string QVUri::toString(bool encode) const {
  if (kind_ == KIND_INCOMPLETE) return std::string();
  std::string text;
  if (kind_ == KIND_NETWORK) {
    text = scheme_ + separator_ + getAuthority();
    if (path_.empty() || path_[0] != '/') text += '/';
  }
  if (!path_.empty()) text += (encode ? escape(path_.c_str()) : path_) + "/";
  text += encode ? escape(file_.c_str()) : file_;
  for (size_t i = 0; i < query_.size(); ++i) {
    const QVUriQueryItem &item = query_[i];
    text += i == 0 ? "?" : "&";
    const std::string itemText = item.name + item.separator + item.value;
    text += encode ? queryEncoded(itemText) : itemText;
  }
  return text;
}

// The caller frees the copy with delete[]. An incomplete URI gives an empty text; null means that
// memory ran out.
char *QVUri::toNewString(bool encode) const { return QVStringUtils::newCopy(toString(encode).c_str()); }

QVStatusCode QVUri::toFilePath(QVFilePath &out, bool utf8) const {
  // Only a network URI is held to the "file" scheme; a local one passes whatever its scheme.
  if (kind_ == KIND_NETWORK && QVStringUtils::compareNoCase(scheme_, std::string("file")) != 0) {
    return QV_STATUS_URI_NOT_FILE;
  }
  std::string text;
  if (!host_.empty()) {
    // Leading backslashes are dropped so that exactly two stand before the host. Host "srv", path
    // "share/docs" and file "a.txt" give \\srv\share\docs\a.txt.
    std::string host = host_.substr(std::min(host_.find_first_not_of('\\'), host_.size()));
    toBackslashes(host);
    text = "\\\\" + host + "\\";
  }
  if (!path_.empty()) {
    std::string path = path_;
    toBackslashes(path);
    text += path + "\\";
  }
  text += file_;
  if (utf8) {
    out.assign(text.c_str());
  } else {
    out.assignAnsi(text.c_str());
  }
  return QV_STATUS_SUCCESS;
}

// '%' is in the set, so a text that is already escaped is escaped again: "%20" gives "%2520". '/'
// and ':' are not, so a path keeps its separators and drive.
std::string QVUri::escape(const char *text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char *c = text; c != nullptr && *c != '\0'; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    // strchr would also find the terminator of the set, but the loop ends before a zero byte gets
    // here.
    if (byte >= 128 || std::strchr(" \"#%+<>[\\]^`{|}~", byte) != nullptr) {
      escaped += '%';
      escaped += hex[byte >> 4];
      escaped += hex[byte & 0xF];
    } else {
      escaped += *c;
    }
  }
  return escaped;
}

// "%41" gives 4 * 16 + 1 = 65, "A". A '%' without two hex digits after it stays as it is.
std::string QVUri::unescape(const char *text) {
  const std::string source = textOf(text);
  std::string unescaped;
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '+') {
      unescaped += ' ';
    } else if (source[i] == '%' && i + 2 < source.size() && hexValue(source[i + 1]) >= 0 &&
               hexValue(source[i + 2]) >= 0) {
      unescaped += static_cast<char>(hexValue(source[i + 1]) * 16 + hexValue(source[i + 2]));
      // Skips the two digits; the loop's own step passes the '%'.
      i += 2;
    } else {
      unescaped += source[i];
    }
  }
  return unescaped;
}

// Works in place and leaves the length unchanged; null is allowed.
void QVUri::toForwardSlashes(char *text) {
  for (; text != nullptr && *text != '\0'; ++text) {
    if (*text == '\\') *text = '/';
  }
}

void QVUri::toBackslashes(char *text) {
  for (; text != nullptr && *text != '\0'; ++text) {
    if (*text == '/') *text = '\\';
  }
}

void QVUri::toForwardSlashes(std::string &text) { std::replace(text.begin(), text.end(), '\\', '/'); }

void QVUri::toBackslashes(std::string &text) { std::replace(text.begin(), text.end(), '/', '\\'); }

void QVUri::parse(const std::string &text) {
  const size_t colon = text.find(':');
  std::string rest = text;
  if (colon != std::string::npos) {
    scheme_ = lowered(text.substr(0, colon));
    size_t end = colon + 1;
    while (end < text.size() && end < colon + 3 && text[end] == '/') ++end;
    separator_ = text.substr(colon, end - colon);
    rest = text.substr(end);
    kind_ = KIND_NETWORK;
  } else {
    kind_ = KIND_LOCAL;
  }
  if (scheme_ == "file") {
    parseFile(rest);
  } else {
    parseNetwork(rest, colon != std::string::npos);
  }
}

// "bob:pw@Host:8080/dir/a.txt?x=1" gives user "bob", password "pw", host "host", port 8080, path
// "/dir", file "a.txt" and the item x=1. Without a scheme no authority is looked for, and the
// whole text is path, file and query.
void QVUri::parseNetwork(const std::string &rest, bool hasScheme) {
  size_t bodyStart = 0;
  if (hasScheme) {
    bodyStart = std::min(rest.find_first_of("/?"), rest.size());
    std::string authority = rest.substr(0, bodyStart);
    const size_t at = authority.find('@');
    if (at != std::string::npos) {
      const std::string userPart = authority.substr(0, at);
      const size_t passwordColon = userPart.find(':');
      // Without a ':' the position is npos, and substr takes the whole user part.
      user_ = userPart.substr(0, passwordColon);
      if (passwordColon != std::string::npos) password_ = userPart.substr(passwordColon + 1);
      authority.erase(0, at + 1);
    }
    const size_t portColon = authority.find(':');
    // A ':' that ends the authority belongs to the host.
    if (portColon != std::string::npos && portColon + 1 < authority.size()) {
      port_ = portOf(authority.substr(portColon + 1));
      authority.resize(portColon);
    }
    host_ = lowered(authority);
  }
  std::string body = rest.substr(bodyStart);
  const size_t equals = body.find('=');
  // The query starts at the last '?' before the first '=', so an earlier '?' stays in the path and
  // one inside a value stays in the value. Without any '=' the last '?' of the body counts.
  const size_t question = body.rfind('?', equals);
  if (question != std::string::npos) {
    // The query is cut off before the search for the last '/', so a slash in a value does not
    // split path from file.
    parseQuery(body.substr(question + 1));
    body.resize(question);
  }
  const size_t slash = body.rfind('/');
  if (slash == std::string::npos) {
    file_ = body;
  } else {
    path_ = body.substr(0, slash);
    file_ = body.substr(slash + 1);
  }
}

void QVUri::parseFile(const std::string &rest) {
  const size_t leadingSlashes = std::min(rest.find_first_not_of('/'), rest.size());
  std::string text = rest.substr(leadingSlashes);
  // The form "C|" for a drive is read as "C:".
  if (text.size() >= 2 && isLetter(text[0]) && text[1] == '|') text[1] = ':';
  const bool hasDrive = text.size() >= 2 && isLetter(text[0]) && text[1] == ':';
  const bool absolute = leadingSlashes == 1 || hasDrive;
  std::vector<std::string> components = piecesOf(text, text.find('/') != std::string::npos ? '/' : '\\');
  // Dropping the empty pieces makes doubled separators count as one.
  components.erase(std::remove(components.begin(), components.end(), std::string()), components.end());
  if (!absolute && !components.empty()) {
    host_ = lowered(components.front());
    components.erase(components.begin());
  }
  if (!components.empty()) {
    file_ = components.back();
    components.pop_back();
  }
  // "/usr/lib/a.txt" has no drive, so its folder gets the leading slash back as "/usr/lib";
  // "C:/docs/a.txt" gives "C:/docs".
  std::string folder = absolute && !hasDrive && !components.empty() ? "/" : "";
  for (size_t i = 0; i < components.size(); ++i) folder += (i > 0 ? "/" : "") + components[i];
  path_ = folder;
}

void QVUri::parseQuery(const std::string &text) {
  for (const std::string &piece : piecesOf(text, '&')) {
    const size_t equals = piece.find('=');
    if (equals == std::string::npos) return;
    // Split at the first '=', so "a=b=c" gives the name "a" and the value "b=c".
    query_.push_back(QVUriQueryItem{piece.substr(0, equals), piece.substr(equals + 1), "="});
  }
}

}  // namespace Quovane
