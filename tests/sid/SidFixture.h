// What the adapter tests share: pixel layouts of synthetic stages, a fixture that registers stages under
// paths and points the string loader at sidcodec's English resource library, and host correlations.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "QVIGeoCoord.h"
#include "ResourceLibraryPath.h"
#include "ResourceStrings.h"
#include "SyntheticStage.h"
#include "SyntheticStages.h"
#include "velimcore/StringBuffer.h"
#include "velimcore/TestHooks.h"

namespace SidTest {

struct Layout {
  const char *name;
  QVIColorSpace space;
  uint16_t bands;
  QVISampleType type;
  // Bits of a pixel as the row iterator delivers it.
  int deliveredBits;
};

inline void PrintTo(const Layout &layout, std::ostream *out) { *out << layout.name; }

const Layout kGrey8{"grey8", QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8, 8};
const Layout kGrey16{"grey16", QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT16, 16};
const Layout kRgb8{"rgb8", QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT8, 32};

inline std::u16string sidString(unsigned id) {
  Velim::StringBuffer text;
  loadResourceString(id, text);
  return text.utf16();
}

class SidFixture : public ::testing::Test {
 protected:
  void SetUp() override { setResourceDllPath(resourceLibraryPath("sidcodecenu.dll").c_str()); }
  void TearDown() override {
    forgetStages();
    Velim::testing::setExternalCorrelationProvider({});
  }

  // A new stage, registered under `path`.
  QVIRef<SyntheticStage> add(const std::u16string &path, const Layout &layout, uint32_t width = 64,
                             uint32_t height = 48, int levels = 3) {
    QVIRef<SyntheticStage> stage = makeStage(width, height, layout.space, layout.bands, layout.type, levels);
    registerStage(path, stage.get());
    return stage;
  }
};

// Places a stage: upper-left pixel centre, resolutions and rotation terms.
inline void place(SyntheticStage &stage, double x, double y, double xRes, double yRes, double xRot = 0,
                  double yRot = 0) {
  stage.setGeoCoord(QVIGeoCoord(x, y, xRes, yRes, xRot, yRot, nullptr));
}

}  // namespace SidTest
