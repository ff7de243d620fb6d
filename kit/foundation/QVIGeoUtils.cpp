/*
 * Checks, compares, names and prints WKT coordinate systems through GDAL, and sets the paths where
 * GDAL and PROJ find their data. The functions that parse WKT open a QVGdalSession, stop if it
 * failed, import the text into a local OGRSpatialReference and query that. The reference is
 * declared after the session, so it is destroyed while the session still exists. The GDAL options
 * set here belong to the whole process, so later checks in other callers see them too. printWkt
 * works on the raw characters and does not parse.
 */
#include "QVIGeoUtils.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "QVFilePath.h"
#include "QVGdalSession.h"
#include "QVSTDIOStream.h"
#include "cpl_conv.h"
#include "cpl_error.h"
#include "cpl_string.h"
#include "ogr_spatialref.h"

namespace Quovane {
namespace QVIGeoUtils {

namespace {

constexpr size_t kLongestRootKeyword = 30;
constexpr size_t kEnvironmentBuffer = 512;
// Indentation comes from a newline and 79 spaces: 26 levels deep at 3 spaces a level.
constexpr int kDeepestIndent = 26;

// Cuts the text to fit and ends it with a zero: "metre" into 5 bytes becomes "metr". A size of 0
// writes nothing, and the caller is not told of a cut.
void copyCut(const char *text, char *buffer, size_t size) {
  if (size == 0) return;
  const size_t length = std::min(strlen(text), size - 1);
  memcpy(buffer, text, length);
  buffer[length] = '\0';
}

struct MessageCollector {
  std::string text;
};

// GDAL calls this for each message while it is the pushed handler, and the user data is the
// collector given at the push. An exception must not travel through GDAL's own frames, so it is
// caught here.
void CPL_STDCALL collectMessage(CPLErr, CPLErrorNum, const char *message) {
  auto *collector = static_cast<MessageCollector *>(CPLGetErrorHandlerUserData());
  try {
    if (!collector->text.empty()) collector->text += '\n';
    collector->text += message;
  } catch (const std::bad_alloc &) {
    // A message that cannot be stored is dropped.
  }
}

// The keyword before the first '[' (or '{' without one), back to white space or ':'; empty when there is
// no bracket.
std::string rootKeyword(const char *wkt) {
  const char *bracket = strchr(wkt, '[');
  if (bracket == nullptr) bracket = strchr(wkt, '{');
  if (bracket == nullptr) return std::string();
  // For " PROJCS[..." the walk back from the bracket stops at the space and yields "PROJCS".
  const char *start = bracket;
  while (start > wkt && !isspace(static_cast<unsigned char>(start[-1])) && start[-1] != ':') --start;
  return std::string(start, bracket);
}

}  // namespace

QVMutex *getOgrMutex() { return QVMutex::getGdalMutex(); }

QVStatusCode checkGdalData() {
  // GDAL falls back to the environment variable of the same name when the option is not set.
  const char *path = CPLGetConfigOption("GDAL_DATA", nullptr);
  if (path == nullptr || *path == '\0') return QV_STATUS_GDAL_DATA_MISSING;
  return QVFilePath(path).isDirectory() ? QV_STATUS_SUCCESS : QV_STATUS_GDAL_DATA_MISSING;
}

QVStatusCode checkProjLibrary() {
  // The data folder is checked first, so when both are missing the caller hears of GDAL's data.
  const QVStatusCode status = checkGdalData();
  if (status != QV_STATUS_SUCCESS) return status;
  const char *path = CPLGetConfigOption("PROJSO", nullptr);
  if (path == nullptr || *path == '\0') return QV_STATUS_PROJ_LIBRARY_MISSING;
  return QVFilePath(path).exists() ? QV_STATUS_SUCCESS : QV_STATUS_PROJ_LIBRARY_MISSING;
}

QVStatusCode setGdalData(const char *path) {
  // A null path clears the option.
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
  // The buffer only measures: "PROJ_LIB=" takes 9 characters and the final zero one, so a path of
  // up to 502 characters passes.
  if (length < 0 || static_cast<size_t>(length) >= sizeof entry) return -1;
  // The environment keeps its own copy, so nothing points into this call's buffer afterwards.
  return setenv("PROJ_LIB", path, 1);
}

QVStatusCode validateWkt(const char *wkt) {
  if (wkt == nullptr) return QV_STATUS_WKT_INVALID;
  QVGdalSession session;
  if (session.getStatus() != QV_STATUS_SUCCESS) return session.getStatus();
  OGRSpatialReference reference;
  // Import only parses the text; Validate then checks the structure of what was parsed.
  if (reference.importFromWkt(wkt) != OGRERR_NONE || reference.Validate() != OGRERR_NONE) {
    return QV_STATUS_WKT_INVALID;
  }
  return QV_STATUS_SUCCESS;
}

// Success means that the messages could be delivered, not that the WKT is valid. A null or faulty
// WKT still succeeds, and a clean run gives an empty text.
QVStatusCode validateWktWithMessages(const char *wkt, char **messages) {
  *messages = nullptr;
  QVGdalSession session;
  if (session.getStatus() != QV_STATUS_SUCCESS) return session.getStatus();
  MessageCollector collector;
  const char *previous = CPLGetConfigOption("CPL_DEBUG", nullptr);
  // GDAL frees the option's old text when it is set again, so the old value is copied first.
  const std::unique_ptr<std::string> saved(previous != nullptr ? new std::string(previous) : nullptr);
  CPLPushErrorHandlerEx(collectMessage, &collector);
  // Debug output reaches the pushed handler as well, so it is collected with the errors.
  CPLSetConfigOption("CPL_DEBUG", "ON");
  if (wkt != nullptr) {
    OGRSpatialReference reference;
    if (reference.importFromWkt(wkt) == OGRERR_NONE) reference.Validate();
  }
  // Null returns the option to unset, which differs from setting it to an empty text.
  CPLSetConfigOption("CPL_DEBUG", saved != nullptr ? saved->c_str() : nullptr);
  CPLPopErrorHandler();
  *messages = newTextCopy(collector.text.c_str());
  return *messages != nullptr ? QV_STATUS_SUCCESS : QV_STATUS_OUT_OF_MEMORY;
}

// A text that is null or does not parse equals nothing, not even itself.
bool isSameWkt(const char *first, const char *second) {
  if (first == nullptr || second == nullptr) return false;
  QVGdalSession session;
  if (session.getStatus() != QV_STATUS_SUCCESS) return false;
  OGRSpatialReference a;
  OGRSpatialReference b;
  return a.importFromWkt(first) == OGRERR_NONE && b.importFromWkt(second) == OGRERR_NONE && a.IsSame(&b);
}

// The code stays -1 with QV_STATUS_SUCCESS when the WKT is readable but has no EPSG code that
// holds up.
QVStatusCode wktToEpsgCode(const char *wkt, int32_t *code) {
  *code = -1;
  if (wkt == nullptr) return QV_STATUS_NULL_ARGUMENT;
  // GDAL looks the authority up by node name, so the code must come from the root itself and not
  // from a nested group such as its datum.
  const std::string root = rootKeyword(wkt);
  if (root.empty() || root.size() > kLongestRootKeyword) return QV_STATUS_WKT_INVALID;
  QVGdalSession session;
  if (session.getStatus() != QV_STATUS_SUCCESS) return session.getStatus();
  OGRSpatialReference reference;
  if (reference.importFromWkt(wkt) != OGRERR_NONE) return QV_STATUS_WKT_INVALID;
  const char *authority = reference.GetAuthorityName(root.c_str());
  const char *number = reference.GetAuthorityCode(root.c_str());
  if (authority == nullptr || number == nullptr || EQUAL(authority, "EPSG") == 0) return QV_STATUS_SUCCESS;
  const int32_t candidate = atoi(number);
  OGRSpatialReference registered;
  // A WKT can carry a code and yet differ from that code's definition, so the code is handed out
  // only when the registered system compares equal.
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
  // In WKT the first child of the root node is the system's name.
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
  // Geographic systems measure in angles, such as degrees; the rest are asked for their linear
  // unit.
  if (reference.IsGeographic()) {
    reference.GetAngularUnits(&name);
  } else {
    reference.GetLinearUnits(&name);
  }
  if (name == nullptr || *name == '\0') return QV_STATUS_FAILURE;
  copyCut(name, buffer, size);
  return QV_STATUS_SUCCESS;
}

QVStatusCode userInputToWkt(const char *text, char **wkt) {
  *wkt = nullptr;
  QVStatusCode status = checkGdalData();
  if (status != QV_STATUS_SUCCESS) return status;
  if (text == nullptr) return QV_STATUS_WKT_EMPTY_INPUT;
  QVGdalSession session;
  if (session.getStatus() != QV_STATUS_SUCCESS) return session.getStatus();
  OGRSpatialReference reference;
  // The limitations keep GDAL from opening a file or a network address that the text names.
  if (reference.SetFromUserInput(text, OGRSpatialReference::SET_FROM_USER_INPUT_LIMITATIONS_get()) !=
          OGRERR_NONE ||
      reference.Validate() != OGRERR_NONE) {
    return QV_STATUS_WKT_EMPTY_INPUT;
  }
  return exportWkt(reference, wkt, QV_STATUS_WKT_EMPTY_INPUT);
}

// Writes each bracketed group on its own line, indented by depth. PROJCS["a",GEOGCS["b"]] becomes
// PROJCS["a", and then, two spaces in, GEOGCS["b"]].
QVStatusCode printWkt(const char *wkt, FILE *file) {
  QVSTDIOStream stream;
  const QVStatusCode status = stream.setFile(file);
  if (status != QV_STATUS_SUCCESS) return status;
  if (wkt == nullptr) return QV_STATUS_FAILURE;
  static const char indent[] =
      "\n                                                                               ";
  bool ok = true;
  int depth = 0;
  bool quoted = false;
  const char *piece = wkt;
  for (const char *at = wkt;; ++at) {
    // A piece ends before the keyword of every bracketed group but the first, and at the text's end.
    bool cut = *at == '\0';
    // Brackets inside quotes belong to names and start no group. The first bracket is left out
    // because its keyword already opens the first piece.
    if (*at == '[' && !quoted && at != strchr(wkt, '[')) {
      const char *keyword = at;
      while (keyword > piece && (isalnum(static_cast<unsigned char>(keyword[-1])) || keyword[-1] == '_'))
        --keyword;
      if (keyword > piece) {
        cut = true;
        // Moving back to the keyword makes the piece end before it, so the keyword opens the next
        // line.
        at = keyword;
      }
    }
    if (!cut) {
      if (*at == '"') quoted = !quoted;
      continue;
    }
    if (piece != wkt && depth > 0) {
      // Depth 1 gives 2 spaces, depth 2 gives 5 and depth 26 gives 77, which still fits the indent
      // text. Deeper groups stay at 77.
      const int spaces = 3 * std::min(depth, kDeepestIndent) - 1;
      // After a failed write, ok skips the later ones while the loop still runs to the end.
      ok = ok && stream.write(indent, static_cast<uint32_t>(spaces + 1)) == static_cast<uint32_t>(spaces + 1);
    }
    const uint32_t length = static_cast<uint32_t>(at - piece);
    ok = ok && stream.write(piece, length) == length;
    bool inQuote = false;
    // Depth is updated after the piece is written, so its brackets affect only the indentation of
    // the next one.
    for (const char *c = piece; c < at; ++c) {
      if (*c == '"') inQuote = !inQuote;
      if (!inQuote && *c == '[') ++depth;
      if (!inQuote && *c == ']') --depth;
    }
    if (*at == '\0') break;
    piece = at;
    // Step past the keyword so the bracket that follows it is not taken as a cut again.
    while (*at != '[') ++at;
  }
  ok = ok && stream.write("\n", 1) == 1;
  return ok ? QV_STATUS_SUCCESS : QV_STATUS_FAILURE;
}

}  // namespace QVIGeoUtils
}  // namespace Quovane
