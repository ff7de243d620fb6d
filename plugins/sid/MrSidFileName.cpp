/*
 * Judges by the extension alone; the file is not opened here.
 */
#include "MrSidFileName.h"

#include "QVStringUtils.h"

bool hasMrSidExtension(const Quovane::QVFilePath &path) {
  return Quovane::QVStringUtils::compareNoCase(path.getExtension(), "sid") == 0;
}
