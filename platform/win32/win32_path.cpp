/*
 * Finds or cuts a path's extension in one forward scan, in which a separator or a space cancels
 * the last dot seen.
 */
#include "win32_path.h"

LPWSTR PathFindExtensionW(LPWSTR path) {
  if (path == nullptr) return nullptr;
  LPWSTR extension = nullptr;
  LPWSTR p = path;
  for (; *p; ++p) {
    if (*p == u'\\' || *p == u'/' || *p == u' ')
      extension = nullptr;
    else if (*p == u'.')
      extension = p;
  }
  return extension ? extension : p;
}

void PathRemoveExtensionW(LPWSTR path) {
  LPWSTR extension = PathFindExtensionW(path);
  if (extension) *extension = 0;
}
