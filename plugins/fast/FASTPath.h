// A path as fastcodec takes it apart and puts it together: drive, folder and file stem, each within
// the platform's limits (_MAX_DRIVE, _MAX_DIR, _MAX_FNAME units), and a path joined from them within
// _MAX_PATH. A path given as the host gives it (a relative one as typed) counts as it is.
#pragma once

#include <cstddef>

#include "velimcore/FileSpecifier.h"
#include "win32layer.h"

struct FASTPath {
  // The longest folder that splits, in UTF-16 units without the separator that ends it.
  static constexpr size_t kLongestFolder = _MAX_DIR - 2;

  // False when the file's path does not split within the limits.
  bool split(const Velim::FileSpecifier &file);
  // The path of `name` (and `ext`, when given) in this drive and folder; false beyond _MAX_PATH.
  bool join(const char16_t *name, const char16_t *ext, Velim::FileSpecifier &out) const;
  // The length of the file's folder, in UTF-16 units without its last separator, however long it is;
  // 0 for a path without a folder.
  static size_t folderLength(const Velim::FileSpecifier &file);

  WCHAR drive[_MAX_DRIVE];
  WCHAR dir[_MAX_DIR];
  WCHAR fname[_MAX_FNAME];
};
