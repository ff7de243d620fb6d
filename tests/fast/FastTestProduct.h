// Fixture pieces shared by the FAST tests: a product written into a fresh folder, and the data set,
// codec and file specifiers made from it.
#pragma once

#include <cstdlib>
#include <string>

#include "FASTDataSet.h"
#include "FASTFormatCodec.h"
#include "FastProductWriter.h"
#include "ResourceStrings.h"
#include "TempFolder.h"

// Points the frame's string loader at the built English resource library.
inline void useBuiltResourceLibrary() {
  const char *bin = std::getenv("VELIM_BIN_DIR");
  const std::string path = std::string(bin ? bin : ".") + "/fastcodecenu.dll";
  const std::u16string wide(path.begin(), path.end());
  setResourceDllPath(wide.c_str());
}

struct FastTestProduct {
  FastTestProduct() { product.folder = folder.path(); }
  fasttest::WrittenFast write() { return written = fasttest::writeFastProduct(product); }
  Velim::FileSpecifier header() const { return Velim::FileSpecifier::fromUtf8(written.header); }
  Velim::FileSpecifier bandFile(size_t i) const { return Velim::FileSpecifier::fromUtf8(written.bandFiles.at(i)); }
  // Writes the product and reads its header.
  int status() {
    write();
    return FASTDataSet(&codec, header(), FASTFormatCodec::KindHRF).getStatus();
  }

  TempFolder folder;
  fasttest::FastProduct product;
  fasttest::WrittenFast written;
  FASTFormatCodec codec;
};
