// The one file kind the throwing codec opens: a text file "WHERE KIND" whose frame (WHERE "frame") or
// whose one row of one grey pixel (WHERE "row") cannot be had because the codec throws an exception of
// KIND there (bad_alloc, length_error, out_of_range, system_error), through the frame's host-call guard
// as the deliverables do. The host then learns from the last error whether memory ran out.
#pragma once

#include <string>

#include "velimcore/velimcore.h"

class ThrowingReadFile : public Velim::ReadImageFileInterface {
 public:
  ThrowingReadFile(Velim::ImageFormatCodec *codec, const Velim::FileSpecifier &file, std::string where,
                   std::string kind);

  Velim::ImageFormatCodec *getCodec() override { return codec_; }
  Velim::FileSpecifier getFileSpecifier() override { return file_; }
  int numFiles() override { return 1; }
  Velim::FileSpecifier getFileSpecifierAt(int) override { return file_; }
  int numFrames() override { return 1; }
  Velim::ReadImageFileFrameInterface *openFrame(int index) override;

  // Throws the exception of that kind; any other kind throws a std::runtime_error.
  [[noreturn]] static void raise(const std::string &kind);

 private:
  Velim::ImageFormatCodec *codec_;
  Velim::FileSpecifier file_;
  const std::string where_, kind_;
};
