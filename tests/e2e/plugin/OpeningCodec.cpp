// Test plug-in: a codec of files named "*.open", one frame of one grey pixel, whose first row read opens
// the file that FILE's first line names and keeps it open as long as the read file lives, as a codec
// that reads a file while it delivers rows does. What a host asks before the rows cannot know that file.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "OnePixelFrame.h"
#include "velimcore/velimcore.h"

namespace {

using namespace Velim;

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the ending. For "a.open" and ".open", 6 >= 5 holds and the comparison starts at index 1; a
// text equal to the ending matches too.
bool endsWith(const std::string &text, const std::string &end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class OpeningReadFile;

// Keeps no descriptor of its own: the row read goes to the read file, so what it opens outlasts
// this iterator. The reference is not owning, so the read file must outlive both the frame and its
// iterators.
class OpeningIterator : public OnePixelRows {
 public:
  explicit OpeningIterator(OpeningReadFile &file) : file_(file) {}
  bool readRow(RowBuffer &row) override;

 private:
  OpeningReadFile &file_;
};

class OpeningFrame : public OnePixelFrame {
 public:
  explicit OpeningFrame(OpeningReadFile &file) : file_(file) {}
  RowIteratorInterface *createRowIterator() override { return new OpeningIterator(file_); }

 private:
  OpeningReadFile &file_;
};

class OpeningReadFile : public ReadImageFileInterface {
 public:
  OpeningReadFile(ImageFormatCodec *codec, const FileSpecifier &file) : codec_(codec), file_(file) {}
  ~OpeningReadFile() override {
    // Descriptor 0 is a valid result of open, so only a negative value means nothing is held.
    if (held_ >= 0) close(held_);
  }
  ImageFormatCodec *getCodec() override { return codec_; }
  FileSpecifier getFileSpecifier() override { return file_; }
  int numFiles() override { return 1; }
  FileSpecifier getFileSpecifierAt(int) override { return file_; }
  int numFrames() override { return 1; }
  ReadImageFileFrameInterface *openFrame(int) override { return new OpeningFrame(*this); }

  // Opens the file that FILE names, once.
  void holdNamedFile() {
    // Rows read through any iterator of this read file share the one descriptor. A failed open
    // leaves -1 here, so the next row read tries again.
    if (held_ >= 0) return;
    std::string named;
    // The temporary stream is closed at the end of this statement, so only the named file stays
    // open afterwards.
    std::getline(std::ifstream(file_.utf8()), named);
    held_ = open(named.c_str(), O_RDONLY | O_CLOEXEC);
  }

 private:
  // Borrowed from the codec that made this object; the destructor closes the descriptor but does
  // not delete the codec.
  ImageFormatCodec *codec_;
  FileSpecifier file_;
  int held_ = -1;
};

// Defined out of the class because it calls into OpeningReadFile, which is only declared where the
// iterator is. The file is opened before the pixel is written, and the row succeeds whether or not
// that open did.
bool OpeningIterator::readRow(RowBuffer &row) {
  file_.holdNamedFile();
  row.data()[0] = 0x80;
  return true;
}

class OpeningCodec : public ImageFormatCodec {
 public:
  int getCodecVersion(int &major, int &minor, int &build) override {
    major = minor = build = 1;
    return 1;
  }
  void getApiVersion(int &major, int &minor) override {
    major = 6;
    minor = 0;
  }
  int isReadSupported() override { return 1; }
  bool checkFileAccess(const FileSpecifier &) override { return false; }
  int isMultiFrame() override { return 0; }
  int isMultiFile() override { return 0; }
  int hasReservedFeature() override { return 0; }
  bool supportsOption(int) override { return false; }
  bool supportsProperty(int, const StringBuffer *) override { return false; }
  int numFormatStrings() override { return 0; }
  bool getFormatString(int, StringBuffer &) override { return false; }
  bool getFormatName(StringBuffer &out) override { return text("opening", out); }
  bool getFormatDescription(StringBuffer &out) override { return text("opens a file while rows are read", out); }
  bool getFormatRemark(StringBuffer &out) override { return text("", out); }
  int identifyFile(const FileSpecifier &file, FindFileInterface *) override {
    // Decides by the name alone and opens nothing, so a missing "x.open" is answered 0 as well.
    return endsWith(file.utf8(), ".open") ? 0 : 2;
  }
  bool isWriteSupported() override { return false; }
  ReadImageFileInterface *openReadFile(const FileSpecifier &file, FindFileInterface *) override {
    return new OpeningReadFile(this, file);
  }
  ReadImageFileInterface *openReadFile(const FileSpecifier &file) override { return new OpeningReadFile(this, file); }
  void *openWriteFile(const FileSpecifier &) override { return nullptr; }
  ReadImageFileInterface *reopenReadFile(ReadImageFileInterface *file) override {
    // The new object takes only the file name from the old one, which is neither changed nor
    // deleted. Its descriptor starts at -1, so it opens the named file again at its own first row.
    return new OpeningReadFile(this, file->getFileSpecifier());
  }

 private:
  static bool text(const char *value, StringBuffer &out) {
    out = StringBuffer::fromUtf8(value);
    return true;
  }
};

}  // namespace

__attribute__((visibility("default"))) Velim::ImageFormatCodec *newFormatCodec() { return new OpeningCodec; }
