// World files: six numbers, one per line, that place an image beside which they lie. They are a
// locale-independent format, so numbers are written and read in the "C" form whatever the process
// locale is.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "QVFilePath.h"
#include "QVIGeoCoord.h"
#include "QVIOStreamInf.h"
#include "QVIOStreamUtils.h"
#include "QVUtilException.h"

namespace Quovane {

namespace {

constexpr int64_t kMaxWorldFileSize = int64_t{1} << 31;

bool isUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The extension of the file-name part only: a dot in a folder name is no extension of the file.
const char *fileNameDot(const QVFilePath &path) { return std::strrchr(path.getFileName(), '.'); }

void worldFileExtension(const QVFilePath &imagePath, char extension[4]) {
  const char *dot = fileNameDot(imagePath);
  const char *text = dot ? dot + 1 : "";
  const size_t length = std::strlen(text);
  if (length < 2) {
    std::memcpy(extension, "xxx", 4);
    return;
  }
  const char first = text[0];
  const char last = text[length - 1];
  extension[0] = first;
  extension[1] = last;
  extension[2] = isUpperLetter(first) && isUpperLetter(last) ? 'W' : 'w';
  extension[3] = '\0';
}

QVFilePath worldFilePath(const QVFilePath &path, bool deriveName) {
  if (!deriveName) return path;
  char extension[4];
  worldFileExtension(path, extension);
  const char *text = path.getUtf8() ? path.getUtf8() : "";
  const char *dot = fileNameDot(path);
  std::string world(text, dot ? static_cast<size_t>(dot - text) : std::strlen(text));
  world += '.';
  world += extension;
  QVFilePath result;
  result.assign(world.c_str());
  return result;
}

// Reads one number as "%lf" would: leading white space, an optional sign, then the number.
bool parseNumber(const char *&cursor, const char *end, double &value) {
  while (cursor < end && isSpace(*cursor)) ++cursor;
  const char *start = cursor;
  if (start < end && *start == '+') ++start;
  const std::from_chars_result result = std::from_chars(start, end, value);
  if (result.ec != std::errc()) return false;
  cursor = result.ptr;
  return true;
}

}  // namespace

// Here rather than with the path's other file operations, so that the world-file name has one rule: a
// dot in a folder name is no extension (a plain replaceExtension would name a file beside the folder).
QVIOStreamInf *QVFilePath::openWorldFile(bool useWorldFile) const {
  if (!useWorldFile) return nullptr;
  try {
    const QVFilePath world = worldFilePath(*this, true);
    return world.exists() ? QVIOStreamUtils::openForRead(world) : nullptr;
  } catch (const QVUtilException &) {
    return nullptr;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

QVStatusCode QVIGeoCoord::getWorldFileExtension(const QVFilePath &imagePath, char *extension) {
  if (!extension) return QV_STATUS_NO_EXTENSION;
  worldFileExtension(imagePath, extension);
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIGeoCoord::writeWorldFile(const QVFilePath &path, bool deriveName) const {
  const double values[] = {xres_, xrot_, yrot_, yres_, x_, y_};
  std::string text;
  for (double value : values) {
    char line[400];
    const std::to_chars_result result =
        std::to_chars(line, line + sizeof line - 1, value, std::chars_format::fixed, 15);
    // As with "%.15f\n": a number that prints shorter than a line of at least 12 characters (NaN,
    // infinity) is a failed write.
    if (result.ec != std::errc() || result.ptr - line + 1 < 12) return QV_STATUS_WORLD_FILE_WRITE_FAILED;
    *result.ptr = '\n';
    text.append(line, static_cast<size_t>(result.ptr - line) + 1);
  }
  FILE *file = worldFilePath(path, deriveName).openFile("w");
  if (!file) return QV_STATUS_WORLD_FILE_WRITE_FAILED;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && !std::ferror(file);
  const bool closed = std::fclose(file) == 0;
  return written && closed ? QV_STATUS_SUCCESS : QV_STATUS_WORLD_FILE_WRITE_FAILED;
}

QVStatusCode QVIGeoCoord::readWorldFile(const QVFilePath &path, bool deriveName, bool &found) {
  const QVFilePath world = worldFilePath(path, deriveName);
  found = world.exists();
  if (!found) return QV_STATUS_SUCCESS;
  std::unique_ptr<QVIOStreamInf> stream(QVIOStreamUtils::openForRead(world));
  if (!stream) return QV_STATUS_WORLD_FILE_INVALID;
  const QVStatusCode status = parseWorldFile(*stream);
  stream->close();
  return status;
}

QVStatusCode QVIGeoCoord::parseWorldFile(QVIOStreamInf &stream) {
  const int64_t size = QVIOStreamUtils::getSize(stream);
  if (size < 0 || size >= kMaxWorldFileSize) return QV_STATUS_WORLD_FILE_INVALID;
  const uint32_t length = static_cast<uint32_t>(size);
  std::unique_ptr<char[]> text(new (std::nothrow) char[length]);
  if (!text) return QV_STATUS_OUT_OF_MEMORY;
  if (stream.read(text.get(), length) != length) {
    // A short read at the end of a file leaves no error behind; it is still no world file.
    const QVStatusCode error = stream.getErrorStatus();
    return error != QV_STATUS_SUCCESS ? error : QV_STATUS_WORLD_FILE_INVALID;
  }
  double values[6];
  const char *cursor = text.get();
  const char *end = text.get() + length;
  for (double &value : values)
    if (!parseNumber(cursor, end, value)) return QV_STATUS_WORLD_FILE_INVALID;
  set(values[4], values[5], values[0], values[3], values[1], values[2]);
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
