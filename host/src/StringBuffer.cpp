/*
 * Owns a block of bytes tagged with a character type and converts it between eight-bit text and
 * UTF-16. Bytes enter through set, which the constructors and copy assignment share, while moves
 * take over the block itself. Empty text is a null pointer with a size of 0. Eight-bit text is
 * read as UTF-8 when it is converted.
 */
#include "velimcore/StringBuffer.h"

#include <cstring>

#include "TextConversion.h"

namespace Velim {

namespace {
// Room kept after every stored text so that it reads as terminated in any character type.
const int terminatorPad = 2;

bool isEightBitType(int type) {
  return type == StringBuffer::SingleByte || type == StringBuffer::EightBit || type == StringBuffer::MultiByte;
}
}  // namespace

StringBuffer::StringBuffer() : data_(nullptr), bytes_(0), type_(SingleByte) {}

// The default constructor runs first, so that set finds a null data_ to delete.
StringBuffer::StringBuffer(int bytes, const void *data, int type) : StringBuffer() { set(bytes, data, type); }

StringBuffer::StringBuffer(const StringBuffer &other) : StringBuffer() { set(other.bytes_, other.data_, other.type_); }

StringBuffer::StringBuffer(StringBuffer &&other) noexcept
    : data_(other.data_), bytes_(other.bytes_), type_(other.type_) {
  // The source must let go of the block, or both destructors would free it.
  other.data_ = nullptr;
  other.bytes_ = 0;
}

StringBuffer &StringBuffer::operator=(const StringBuffer &other) {
  if (this != &other) set(other.bytes_, other.data_, other.type_);
  return *this;
}

StringBuffer &StringBuffer::operator=(StringBuffer &&other) noexcept {
  if (this != &other) {
    delete[] data_;
    data_ = other.data_;
    bytes_ = other.bytes_;
    type_ = other.type_;
    other.data_ = nullptr;
    other.bytes_ = 0;
  }
  return *this;
}

StringBuffer::~StringBuffer() { delete[] data_; }

void StringBuffer::set(int bytes, const void *data, int type) {
  char *copy = nullptr;
  if (data != nullptr && bytes > 0) {
    // The padding isn't counted in bytes_; two zero bytes are needed to end wide text.
    copy = new char[static_cast<size_t>(bytes) + terminatorPad];
    std::memcpy(copy, data, static_cast<size_t>(bytes));
    std::memset(copy + bytes, 0, terminatorPad);
  } else {
    bytes = 0;
  }
  // Freed only after the copy is made, so data may point into this same buffer and a failed
  // allocation leaves the old text in place.
  delete[] data_;
  data_ = copy;
  bytes_ = bytes;
  type_ = type;
}

bool StringBuffer::isZero() const {
  if (data_ == nullptr || bytes_ == 0) return true;
  // Both bytes must be 0: U+0100 has one zero byte but isn't a terminator.
  if (type_ == Wide) return bytes_ < 2 || (data_[0] == 0 && data_[1] == 0);
  return data_[0] == 0;
}

int StringBuffer::bytesInString(const void *text, int type) {
  // Sizes are in bytes with the terminator: "ab" gives 3 as eight-bit text and 6 as wide. Null
  // gives 0.
  if (text == nullptr) return 0;
  if (type == Wide)
    return static_cast<int>((std::char_traits<char16_t>::length(static_cast<const char16_t *>(text)) + 1) * 2);
  return static_cast<int>(std::strlen(static_cast<const char *>(text)) + 1);
}

int StringBuffer::defaultCharacterType() { return Wide; }

std::u16string StringBuffer::utf16() const {
  if (data_ == nullptr) return std::u16string();
  if (type_ == Wide) {
    // Copied into a char16_t string to avoid a misaligned read; an odd last byte is dropped.
    std::u16string text(bytes_ / 2, u'\0');
    std::memcpy(&text[0], data_, text.size() * 2);
    // Going through c_str() ends the text at its first zero, which drops the stored terminator.
    return std::u16string(text.c_str());
  }
  return text::utf8ToUtf16(utf8());
}

std::string StringBuffer::utf8() const {
  if (data_ == nullptr) return std::string();
  if (type_ == Wide) return text::utf16ToUtf8(utf16());
  // Bounded by bytes_, because the stored bytes needn't contain a terminator.
  return std::string(data_, strnlen(data_, static_cast<size_t>(bytes_)));
}

bool StringBuffer::convertString(int newType) {
  if (newType != Wide && !isEightBitType(newType)) return false;
  // Eight-bit types share one layout, so a change between them, or on an empty buffer, only needs
  // the new tag.
  if (data_ == nullptr || newType == type_ || (isEightBitType(newType) && isEightBitType(type_))) {
    type_ = newType;
    return true;
  }
  *this = newType == Wide ? fromUtf16(utf16()) : fromUtf8(utf8());
  // fromUtf8 tags its result SingleByte, so the requested type is set again here.
  type_ = newType;
  return true;
}

StringBuffer StringBuffer::fromUtf8(const std::string &text) {
  return StringBuffer(static_cast<int>(text.size() + 1), text.c_str(), SingleByte);
}

StringBuffer StringBuffer::fromUtf16(const std::u16string &text) {
  return StringBuffer(static_cast<int>((text.size() + 1) * 2), text.c_str(), Wide);
}

}  // namespace Velim
