// A counted text with a character type, as the host passes names, paths and messages around.
#pragma once

#include <string>

#include "velimcore/VelimApi.h"

namespace Velim {

class VELIM_API StringBuffer {
 public:
  // Character types. Single-byte and multibyte texts are UTF-8 on this platform.
  enum CharacterType { SingleByte = 0, EightBit = 1, Wide = 2, MultiByte = 4 };

  // No text at all: null data, 0 bytes, single-byte type.
  StringBuffer();
  // Copies `bytes` bytes (terminator included) of `data`.
  StringBuffer(int bytes, const void *data, int type);
  StringBuffer(const StringBuffer &other);
  StringBuffer(StringBuffer &&other) noexcept;
  StringBuffer &operator=(const StringBuffer &other);
  StringBuffer &operator=(StringBuffer &&other) noexcept;
  virtual ~StringBuffer();

  // Replaces the text by a copy of `bytes` bytes of `data`. The stored copy is always followed by a
  // wide terminator, so data() stays terminated even when the caller's count left it out.
  void set(int bytes, const void *data, int type);

  const void *data() const { return data_; }
  void *data() { return data_; }
  // Bytes as given to set, terminator included.
  int numDataBytes() const { return bytes_; }
  int characterType() const { return type_; }
  // True for no text and for the empty text.
  bool isZero() const;
  // Converts the text in place to `newType`; false (text unchanged) for an unknown type.
  bool convertString(int newType);

  // Bytes of a terminated text of the given type, terminator included; 0 for null.
  static int bytesInString(const void *text, int type);
  // The host's own character type: wide.
  static int defaultCharacterType();

  // Host-side conveniences for the tool and the tests.
  std::string utf8() const;
  std::u16string utf16() const;
  static StringBuffer fromUtf8(const std::string &text);
  static StringBuffer fromUtf16(const std::u16string &text);

 private:
  char *data_;
  int bytes_;
  int type_;
};

}  // namespace Velim
