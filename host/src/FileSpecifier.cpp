/*
 * Stores a path as wide text, whichever constructor it comes through.
 */
#include "velimcore/FileSpecifier.h"

namespace Velim {

FileSpecifier::FileSpecifier() : unavailable_(false) {}

FileSpecifier::FileSpecifier(const StringBuffer &path) : path_(path), unavailable_(false) {
  // Converts the stored copy, so the caller's buffer keeps its own character type.
  path_.convertString(StringBuffer::Wide);
}

// The size includes the terminator; a null pointer measures 0 bytes and gives an empty path.
FileSpecifier::FileSpecifier(const char16_t *path)
    : path_(StringBuffer::bytesInString(path, StringBuffer::Wide), path, StringBuffer::Wide), unavailable_(false) {}

FileSpecifier::FileSpecifier(const FileSpecifier &other) = default;

FileSpecifier &FileSpecifier::operator=(const FileSpecifier &other) = default;

FileSpecifier::~FileSpecifier() = default;

FileSpecifier FileSpecifier::fromUtf8(const std::string &path) { return FileSpecifier(StringBuffer::fromUtf8(path)); }

}  // namespace Velim
