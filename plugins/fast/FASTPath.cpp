/*
 * Splits a host path into drive, folder and stem, dropping the extension, and joins another name
 * to the same drive and folder. join reads what split stored, so a successful split has to come
 * first.
 */
#include "FASTPath.h"

#include <vector>

namespace {

const WCHAR *pathOf(const Velim::FileSpecifier &file) { return static_cast<const WCHAR *>(file.string().data()); }

}  // namespace

bool FASTPath::split(const Velim::FileSpecifier &file) {
  const WCHAR *path = pathOf(file);
  return path && _wsplitpath_s(path, drive, _MAX_DRIVE, dir, _MAX_DIR, fname, _MAX_FNAME, nullptr, 0) == 0;
}

bool FASTPath::join(const char16_t *name, const char16_t *ext, Velim::FileSpecifier &out) const {
  WCHAR full[_MAX_PATH];
  if (_wmakepath_s(full, _MAX_PATH, drive, dir, name, ext) != 0) return false;
  out = Velim::FileSpecifier(full);
  return true;
}

size_t FASTPath::folderLength(const Velim::FileSpecifier &file) {
  const WCHAR *path = pathOf(file);
  if (!path) return 0;
  size_t length = 0;
  while (path[length]) ++length;
  // Sized from the whole path, which its folder can't outgrow, so _MAX_DIR sets no limit here.
  std::vector<WCHAR> folder(length + 1);
  if (_wsplitpath_s(path, nullptr, 0, folder.data(), folder.size(), nullptr, 0, nullptr, 0) != 0) return 0;
  size_t units = 0;
  while (folder[units]) ++units;
  return units > 0 ? units - 1 : 0;
}
