/*
 * Checks the folder and library settings GDAL depends on and answers questions about WKT texts by
 * parsing them with OGRSpatialReference. GDAL_DATA and PROJSO live in GDAL's configuration
 * options, so what the setters store is what the checks later read. Functions that parse text
 * first open a QVGdalSession and give up if its status is not success; the reference is declared
 * after the session and so is destroyed before it. Printing needs no parse: it scans the
 * characters for brackets and quotes and writes through a QVSTDIOStream.
 */
#include "QVIGeoUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QVFilePath.h"
#include "QVGdalSession.h"
#include "QVSTDIOStream.h"
#include "cpl_conv.h"
#include "cpl_string.h"
#include "ogr_spatialref.h"
#include "win32layer.h"

namespace Quovane {
namespace QVIGeoUtils {

namespace {

constexpr size_t kLongestRootKeyword = 30;
// Counts the terminator, so after the nine characters of "PROJ_LIB=" a path may have up to 502.
constexpr size_t kEnvironmentBuffer = 512;
// Indentation comes from a newline and 79 spaces: 26 levels deep at 3 spaces a level.
constexpr int kDeepestIndent = 26;

// Size 0 has to return early, because size - 1 would wrap to a huge value. "WGS 84" with size 4
// becomes "WGS".
void copyCut(const char *text, char *buffer, size_t size) {
  if (size == 0) return;
  const size_t length = std::min(strlen(text), size - 1);
  memcpy(buffer, text, length);
  buffer[length] = '\0';
}

// The keyword before the first '[' (or '{' without one), back to white space or ':'; empty when there is
// no bracket.
std::string rootKeyword(const char *wkt) {
  const char *bracket = strchr(wkt, '[');
  if (bracket == nullptr) bracket = strchr(wkt, '{');
  if (bracket == nullptr) return std::string();
  // For ESRI::PROJCS["x"] the walk back stops at the colon and yields PROJCS. Text that starts
  // with its bracket yields an empty keyword too.
  const char *start = bracket;
  while (start > wkt && !isspace(static_cast<unsigned char>(start[-1])) && start[-1] != ':') --start;
  return std::string(start, bracket);
}

}  // namespace

QVMutex *getOgrMutex() { return QVMutex::getGdalMutex(); }

QVStatusCode checkGdalData() {
  const char *path = CPLGetConfigOption("GDAL_DATA", nullptr);
  if (path == nullptr || *path == '\0') return QV_STATUS_GDAL_DATA_MISSING;
  QVFileInfo info;
  const uint32_t error = QVFilePath(path).getFileInfo(info);
  // A folder that memory kept from being looked at is not known to be missing.
  if (error == ERROR_NOT_ENOUGH_MEMORY) return QV_STATUS_OUT_OF_MEMORY;
  // Any other lookup error, or a path that is not a directory, counts as missing data.
  return error == 0 && info.isDirectory == 1 ? QV_STATUS_SUCCESS : QV_STATUS_GDAL_DATA_MISSING;
}

// With both settings absent the caller hears about GDAL_DATA first.
QVStatusCode checkProjLibrary() {
  const QVStatusCode status = checkGdalData();
  if (status != QV_STATUS_SUCCESS) return status;
  const char *path = CPLGetConfigOption("PROJSO", nullptr);
  if (path == nullptr || *path == '\0') return QV_STATUS_PROJ_LIBRARY_MISSING;
  return QVFilePath(path).exists() ? QV_STATUS_SUCCESS : QV_STATUS_PROJ_LIBRARY_MISSING;
}

// A null path clears the option, after which CPLGetConfigOption falls back on an environment
// variable of the same name.
QVStatusCode setGdalData(const char *path) {
  CPLSetConfigOption("GDAL_DATA", path);
  return QV_STATUS_SUCCESS;
}

QVStatusCode setProjLibrary(const char *path) {
  CPLSetConfigOption("PROJSO", path);
  return QV_STATUS_SUCCESS;
}

int setProjLibEnvironment(const char *path) {
  char entry[kEnvironmentBuffer];
  const int length = snprintf(entry, sizeof entry, "PROJ_LIB=%s", path);
  if (length < 0 || static_cast<size_t>(length) >= sizeof entry) return -1;
  // The environment keeps its own copy, so nothing points into this call's buffer afterwards.
  return setenv("PROJ_LIB", path, 1);
}

QVStatusCode validateWkt(const char *wkt) {
  if (wkt == nullptr) return QV_STATUS_WKT_INVALID;
  QVGdalSession session;
  if (session.getStatus() != QV_STATUS_SUCCESS) return session.getStatus();
  OGRSpatialReference reference;
  // Text can parse and still fail Validate, so both have to succeed.
  if (reference.importFromWkt(wkt) != OGRERR_NONE || reference.Validate() != OGRERR_NONE) {
    return QV_STATUS_WKT_INVALID;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode validateWktWithMessages(const char *wkt, char **messages) {
  *messages = nullptr;
  QVGdalSession session;
  if (session.getStatus() != QV_STATUS_SUCCESS) return session.getStatus();
  const char *previous = CPLGetConfigOption("CPL_DEBUG", nullptr);
  // GDAL frees the option's old text when it is set again, so the old value is copied first.
  const std::unique_ptr<std::string> saved(previous != nullptr ? new std::string(previous) : nullptr);
  // Debug output is on only around the parse, so its messages join those the session hands back.
  // No return may come between this line and the restore below.
  CPLSetConfigOption("CPL_DEBUG", "ON");
  if (wkt != nullptr) {
    OGRSpatialReference reference;
    if (reference.importFromWkt(wkt) == OGRERR_NONE) reference.Validate();
  }
  // A null value clears the option again when it was unset before.
  CPLSetConfigOption("CPL_DEBUG", saved != nullptr ? saved->c_str() : nullptr);
  *messages = newTextCopy(session.getMessages().c_str());
  return *messages != nullptr ? QV_STATUS_SUCCESS : QV_STATUS_OUT_OF_MEMORY;
}

// False also covers null input, a failed session and text that does not parse, so it does not
// prove that two systems differ.
bool isSameWkt(const char *first, const char *second) {
  if (first == nullptr || second == nullptr) return false;
  QVGdalSession session;
  if (session.getStatus() != QV_STATUS_SUCCESS) return false;
  OGRSpatialReference a;
  OGRSpatialReference b;
  return a.importFromWkt(first) == OGRERR_NONE && b.importFromWkt(second) == OGRERR_NONE && a.IsSame(&b);
}

QVStatusCode wktToEpsgCode(const char *wkt, int32_t *code) {
  *code = -1;
  if (wkt == nullptr) return QV_STATUS_NULL_ARGUMENT;
  const std::string root = rootKeyword(wkt);
  if (root.empty() || root.size() > kLongestRootKeyword) return QV_STATUS_WKT_INVALID;
  QVGdalSession session;
  if (session.getStatus() != QV_STATUS_SUCCESS) return session.getStatus();
  OGRSpatialReference reference;
  if (reference.importFromWkt(wkt) != OGRERR_NONE) return QV_STATUS_WKT_INVALID;
  const char *authority = reference.GetAuthorityName(root.c_str());
  const char *number = reference.GetAuthorityCode(root.c_str());
  // A root without an EPSG authority is a normal answer: success, with the code still -1.
  if (authority == nullptr || number == nullptr || EQUAL(authority, "EPSG") == 0) return QV_STATUS_SUCCESS;
  const int32_t candidate = atoi(number);
  OGRSpatialReference registered;
  // The number in the text is only a claim. The system is built afresh from that code and must
  // match the parsed one before the code is reported.
  if (registered.importFromEPSG(candidate) == OGRERR_NONE && registered.IsSame(&reference)) *code = candidate;
  return QV_STATUS_SUCCESS;
}

QVStatusCode getWktName(const char *wkt, char *buffer, size_t size) {
  if (wkt == nullptr) return QV_STATUS_WKT_INVALID;
  QVGdalSession session;
  if (session.getStatus() != QV_STATUS_SUCCESS) return session.getStatus();
  OGRSpatialReference reference;
  if (reference.importFromWkt(wkt) != OGRERR_NONE) return QV_STATUS_WKT_INVALID;
  const OGR_SRSNode *root = reference.GetRoot();
  if (root == nullptr || root->GetChildCount() == 0) return QV_STATUS_WKT_INVALID;
  // The first child of the root holds the name: PROJCS["Site 4",...] gives Site 4.
  copyCut(root->GetChild(0)->GetValue(), buffer, size);
  return QV_STATUS_SUCCESS;
}

QVStatusCode getWktUnitsName(const char *wkt, char *buffer, size_t size) {
  if (wkt == nullptr) return QV_STATUS_WKT_INVALID;
  QVGdalSession session;
  if (session.getStatus() != QV_STATUS_SUCCESS) return session.getStatus();
  OGRSpatialReference reference;
  if (reference.importFromWkt(wkt) != OGRERR_NONE) return QV_STATUS_WKT_INVALID;
  const char *name = nullptr;
  if (reference.IsGeographic()) {
    reference.GetAngularUnits(&name);
  } else {
    reference.GetLinearUnits(&name);
  }
  // Text that parsed but has no unit name is told apart from invalid text by its status.
  if (name == nullptr || *name == '\0') return QV_STATUS_FAILURE;
  copyCut(name, buffer, size);
  return QV_STATUS_SUCCESS;
}

QVStatusCode userInputToWkt(const char *text, char **wkt) {
  *wkt = nullptr;
  // This check precedes the null test, so null text without GDAL data reports the missing data.
  QVStatusCode status = checkGdalData();
  if (status != QV_STATUS_SUCCESS) return status;
  if (text == nullptr) return QV_STATUS_WKT_EMPTY_INPUT;
  QVGdalSession session;
  if (session.getStatus() != QV_STATUS_SUCCESS) return session.getStatus();
  OGRSpatialReference reference;
  if (reference.SetFromUserInput(text, OGRSpatialReference::SET_FROM_USER_INPUT_LIMITATIONS_get()) != OGRERR_NONE ||
      reference.Validate() != OGRERR_NONE) {
    return QV_STATUS_WKT_EMPTY_INPUT;
  }
  return exportWkt(reference, wkt, QV_STATUS_WKT_EMPTY_INPUT);
}

QVStatusCode printWkt(const char *wkt, FILE *file) {
  QVSTDIOStream stream;
  const QVStatusCode status = stream.setFile(file);
  if (status != QV_STATUS_SUCCESS) return status;
  if (wkt == nullptr) return QV_STATUS_FAILURE;
  static const char indent[] = "\n                                                                               ";
  // Pieces start at the text and before the keyword of every bracketed group after the first; brackets
  // inside quoted names count for nothing.
  std::vector<size_t> starts = {0};
  bool quoted = false;
  bool first = true;
  // In PROJCS["a",GEOGCS["b",DATUM["c"]]] pieces start at PROJCS, GEOGCS and DATUM. A doubled
  // quote inside a name flips the flag twice and leaves it unchanged.
  for (size_t at = 0; wkt[at] != '\0'; ++at) {
    if (wkt[at] == '"') quoted = !quoted;
    if (wkt[at] != '[' || quoted) continue;
    size_t keyword = at;
    // Stopping at the last start keeps the pieces in order and without overlap.
    while (keyword > starts.back() &&
           (isalnum(static_cast<unsigned char>(wkt[keyword - 1])) || wkt[keyword - 1] == '_')) {
      --keyword;
    }
    if (!first && keyword > starts.back()) starts.push_back(keyword);
    first = false;
  }
  // The end of the text closes the last piece, so each piece runs from one entry to the next.
  starts.push_back(strlen(wkt));
  bool written = true;
  int depth = 0;
  quoted = false;
  for (size_t piece = 0; piece + 1 < starts.size(); ++piece) {
    if (piece > 0 && depth > 0) {
      // The count includes the newline: depth 1 writes it and two spaces, depth 2 five spaces.
      // Capping the depth keeps the count within the indent text.
      const uint32_t count = static_cast<uint32_t>(3 * std::min(depth, kDeepestIndent));
      written = written && stream.write(indent, count) == count;
    }
    const uint32_t length = static_cast<uint32_t>(starts[piece + 1] - starts[piece]);
    // After one short write nothing more is written, but the loop runs on and the result is
    // failure.
    written = written && stream.write(wkt + starts[piece], length) == length;
    // Depth is updated after the piece is written, so closing brackets at its end already pull the
    // next piece back out.
    for (size_t at = starts[piece]; at < starts[piece + 1]; ++at) {
      if (wkt[at] == '"') quoted = !quoted;
      if (!quoted && wkt[at] == '[') ++depth;
      if (!quoted && wkt[at] == ']') --depth;
    }
  }
  written = written && stream.write("\n", 1) == 1;
  return written ? QV_STATUS_SUCCESS : QV_STATUS_FAILURE;
}

}  // namespace QVIGeoUtils
}  // namespace Quovane
