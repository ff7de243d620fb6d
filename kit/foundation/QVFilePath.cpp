/*
 * Keeps a path as one owned UTF-8 text and derives everything else from it. Parts arrive as ANSI,
 * UTF-16 or other paths, are converted to UTF-8 and joined by assign, and replaceText then
 * installs the result. Edits build their new text completely before that step, so an allocation
 * that throws leaves the old path in place. The converted forms are made on first request and
 * dropped with each new text, which also ends the life of pointers handed out earlier.
 */
#include "QVFilePath.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "QVMutexGuard.h"
#include "QVStringUtils.h"
#include "QVTextConversion.h"
#include "QVUtilException.h"

namespace Quovane {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A new copy of text (null for null or empty); throws when memory runs out.
char *copiedText(const char *text) {
  if (text == nullptr || *text == '\0') return nullptr;
  char *copy = QVStringUtils::newCopy(text);
  // Empty input has already returned, so null here can only mean a failed allocation.
  if (copy == nullptr) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  return copy;
}

// Owns one part converted to UTF-8; a part that is given but cannot be converted is out of memory. A part
// that is not well formed stays so, and the path then names no file.
class Utf8Part {
 public:
  explicit Utf8Part(char *converted, bool given) : text_(converted) {
    // An absent part converts to null as well, so given is what tells it from a failed conversion.
    if (given && text_ == nullptr) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  }
  static Utf8Part fromAnsi(const char *part) { return Utf8Part(ansiToUtf8KeepingIllFormed(part), part != nullptr); }
  static Utf8Part fromWide(const char16_t *part) {
    return Utf8Part(utf16ToUtf8KeepingIllFormed(part), part != nullptr);
  }
  const char *get() const { return text_.get(); }

 private:
  std::unique_ptr<char[]> text_;
};

// The end of text once trailing separators are skipped, keeping one that directly follows ':'.
size_t endBeforeTrailingSeparators(const char *text, size_t length) {
  // "C:\dir\" ends at 6, after "dir", while "C:\" keeps all 3 characters, because without its
  // separator it would no longer name the root.
  size_t end = length;
  while (end > 0 && isSeparator(text[end - 1]) && !(end >= 2 && text[end - 2] == ':')) --end;
  return end;
}

// The index of the last separator before end, or -1.
ptrdiff_t lastSeparatorBefore(const char *text, size_t end) {
  for (size_t i = end; i > 0; --i) {
    if (isSeparator(text[i - 1])) return static_cast<ptrdiff_t>(i - 1);
  }
  return -1;
}

}  // namespace

// Readers test the cache before taking the mutex and again after, so a form is built once per text.
template <typename Unit>
Unit *QVFilePath::cachedForm(std::atomic<Unit *> &cache, Unit *(*convert)(const char *)) const {
  // The acquire load pairs with the release store below, so a reader that sees the pointer also
  // sees the finished characters without taking the mutex.
  Unit *cached = cache.load(std::memory_order_acquire);
  if (cached != nullptr || text_ == nullptr) return cached;
  QVMutexGuard hold(mutex_);
  cached = cache.load(std::memory_order_acquire);
  if (cached == nullptr && text_ != nullptr) {
    // A conversion that fails stores null, which reads as not built yet, so the next call tries
    // again.
    cached = convert(text_);
    cache.store(cached, std::memory_order_release);
  }
  return cached;
}

QVFilePath::QVFilePath() : QVFilePath(QVMutex::getPathMutex()) {}

// The caches are not copied; the new path builds its own when asked. A failed allocation leaves it
// empty instead of throwing.
QVFilePath::QVFilePath(const QVFilePath &other) : QVFilePath() { text_ = QVStringUtils::newCopy(other.text_); }

QVFilePath::QVFilePath(const char *first, const char *second, const char *third) : QVFilePath() {
  assignAnsi(first, second, third);
}

QVFilePath::QVFilePath(const char16_t *first, const char16_t *second, const char16_t *third) : QVFilePath() {
  assignWide(first, second, third);
}

QVFilePath::QVFilePath(const QVFilePath &base, const char *second, const char *third) : QVFilePath() {
  // The converted parts are temporaries that live until the end of this full expression, long
  // enough for assign to copy from them.
  assign(base.text_, Utf8Part::fromAnsi(second).get(), Utf8Part::fromAnsi(third).get());
}

QVFilePath::QVFilePath(const QVFilePath &base, const char16_t *second, const char16_t *third) : QVFilePath() {
  assign(base.text_, Utf8Part::fromWide(second).get(), Utf8Part::fromWide(third).get());
}

QVFilePath::QVFilePath(const QVFilePath &base, const QVFilePath &second, const char *third) : QVFilePath() {
  assign(base.text_, second.text_, Utf8Part::fromAnsi(third).get());
}

QVFilePath::QVFilePath(const QVFilePath &base, const QVFilePath &second, const char16_t *third) : QVFilePath() {
  assign(base.text_, second.text_, Utf8Part::fromWide(third).get());
}

QVFilePath::QVFilePath(const QVFilePath &base, const QVFilePath &second, const QVFilePath &third) : QVFilePath() {
  assign(base.text_, second.text_, third.text_);
}

QVFilePath::QVFilePath(QVMutex *mutex) : mutex_(mutex), text_(nullptr), ansi_(nullptr), wide_(nullptr) {}

// The cast selects the constructor that takes a mutex; a bare nullptr would also fit the text
// constructors.
QVFilePath::QVFilePath(Unbound) : QVFilePath(static_cast<QVMutex *>(nullptr)) {}

QVFilePath::QVFilePath(const QVFilePath &other, Unbound) : QVFilePath(Unbound()) {
  text_ = QVStringUtils::newCopy(other.text_);
}

QVFilePath::~QVFilePath() {
  delete[] text_;
  delete[] ansi_.load();
  delete[] wide_.load();
}

void QVFilePath::assign(const char *first, const char *second, const char *third) {
  if (first == nullptr) first = "";
  if (second == nullptr) third = nullptr;
  const size_t firstLength = std::strlen(first);
  const size_t secondLength = second != nullptr ? std::strlen(second) : 0;
  const size_t thirdLength = third != nullptr ? std::strlen(third) : 0;
  // The 3 extra characters are two joining separators and the terminating NUL.
  char *text = new (std::nothrow) char[firstLength + secondLength + thirdLength + 3];
  if (text == nullptr) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  std::memcpy(text, first, firstLength);
  size_t length = firstLength;
  // Joining "C:\a\" and "b" strips the trailing separator, adds one and gives "C:\a\b". An empty
  // part still gets its separator, so "a" and "" give "a\"; a null part ends the loop.
  for (const char *part : {second, third}) {
    if (part == nullptr) break;
    while (length > 0 && isSeparator(text[length - 1])) --length;
    text[length++] = '\\';
    const size_t partLength = std::strlen(part);
    std::memcpy(text + length, part, partLength);
    length += partLength;
  }
  text[length] = '\0';
  // The parts are fully copied by now, so they may point into the text that is about to be freed.
  replaceText(text);
}

void QVFilePath::assignAnsi(const char *first, const char *second, const char *third) {
  assign(Utf8Part::fromAnsi(first).get(), Utf8Part::fromAnsi(second).get(), Utf8Part::fromAnsi(third).get());
}

void QVFilePath::assignWide(const char16_t *first, const char16_t *second, const char16_t *third) {
  assign(Utf8Part::fromWide(first).get(), Utf8Part::fromWide(second).get(), Utf8Part::fromWide(third).get());
}

QVFilePath &QVFilePath::operator=(const QVFilePath &other) {
  if (this != &other) replaceText(QVStringUtils::newCopy(other.text_));
  return *this;
}

// Compares bytes, so case and the kind of separator count; two empty paths are equal.
bool QVFilePath::operator==(const QVFilePath &other) const {
  if (text_ == nullptr || other.text_ == nullptr) return text_ == other.text_;
  return std::strcmp(text_, other.text_) == 0;
}

bool QVFilePath::isAbsolute() const {
  if (text_ == nullptr) return false;
  // Each test reads the next character only after the previous one matched, so a short text is not
  // read past its NUL. "\\server" and "C:\x" pass; "C:x" does not.
  if (text_[0] == '\\' && text_[1] == '\\') return true;
  return text_[0] >= 'A' && text_[0] <= 'z' && text_[1] == ':' && text_[2] == '\\';
}

// "C:\dir\file" gives "C:\dir", "C:\dir" gives "C:\", and a plain "file" gives ".". The root "C:\"
// and "." are their own parents, which makeDirectory relies on to end its climb.
QVFilePath QVFilePath::getParent() const {
  const char *text = text_ != nullptr ? text_ : "";
  const size_t end = endBeforeTrailingSeparators(text, std::strlen(text));
  const ptrdiff_t separator = lastSeparatorBefore(text, end);
  std::string parent;
  if (separator < 0) {
    parent = isSeparator(text[0]) ? std::string(1, text[0]) : std::string(".");
  } else {
    // A separator that makes a root is kept, since "C:" or an empty text would mean something
    // else.
    const bool keep = separator == 0 || text[separator - 1] == ':';
    parent.assign(text, static_cast<size_t>(separator) + (keep ? 1 : 0));
  }
  QVFilePath result;
  // The text is UTF-8 already; the constructor that takes a char pointer would convert it as ANSI.
  result.assign(parent.c_str());
  return result;
}

const char *QVFilePath::getFileName() const {
  if (text_ == nullptr) return "";
  const size_t length = std::strlen(text_);
  // Trailing separators are skipped in the search but stay in the answer, as it points into the
  // text: "C:\dir\" gives "dir\".
  const ptrdiff_t separator = lastSeparatorBefore(text_, endBeforeTrailingSeparators(text_, length));
  if (separator < 0) return text_;
  // A bare drive root such as "C:\" has nothing after its separator, so the whole text stands as
  // the name.
  if (separator > 0 && text_[separator - 1] == ':' && static_cast<size_t>(separator) + 1 == length) {
    return text_;
  }
  return text_ + separator + 1;
}

const char *QVFilePath::getExtension() const {
  const char *dot = text_ != nullptr ? std::strrchr(text_, '.') : nullptr;
  return dot != nullptr ? dot + 1 : "";
}

void QVFilePath::removeExtension() {
  const char *dot = text_ != nullptr ? std::strrchr(text_, '.') : nullptr;
  if (dot == nullptr) return;
  // Cuts at the last dot, so "a.tar.gz" becomes "a.tar"; a text that starts with its only dot
  // leaves an empty path.
  const std::string kept(text_, static_cast<size_t>(dot - text_));
  replaceText(copiedText(kept.c_str()));
}

void QVFilePath::replaceExtension(const char *extension) {
  const Utf8Part converted = Utf8Part::fromAnsi(extension);
  const char *text = text_ != nullptr ? text_ : "";
  const char *dot = std::strrchr(text, '.');
  // The dot is kept or added here: "a.tif" with "png" gives "a.png", and "a" with null gives "a.".
  std::string replaced =
      dot != nullptr ? std::string(text, static_cast<size_t>(dot - text) + 1) : std::string(text) + ".";
  if (converted.get() != nullptr) replaced += converted.get();
  replaceText(copiedText(replaced.c_str()));
}

void QVFilePath::replaceText(char *text) {
  // Keeps the rule that text_ is null or has at least one character, which the null tests
  // elsewhere depend on.
  if (text != nullptr && *text == '\0') {
    delete[] text;
    text = nullptr;
  }
  char *oldText;
  char *oldAnsi;
  char16_t *oldWide;
  {
    QVMutexGuard hold(mutex_);
    oldText = text_;
    text_ = text;
    // The caches go under the same lock as the text, or a concurrent cachedForm could store a form
    // of the old text beside the new one.
    oldAnsi = ansi_.exchange(nullptr, std::memory_order_acq_rel);
    oldWide = wide_.exchange(nullptr, std::memory_order_acq_rel);
  }
  // Freed after the lock is released, which keeps the critical section down to pointer swaps.
  delete[] oldText;
  delete[] oldAnsi;
  delete[] oldWide;
}

const char16_t *QVFilePath::getWide() const { return cachedForm(wide_, utf8ToUtf16); }

const char *QVFilePath::getAnsi() const { return cachedForm(ansi_, utf8ToAnsi); }

}  // namespace Quovane
