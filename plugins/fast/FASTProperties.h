// The FAST property classes: a host value class joined with the FAST index, the members and choice
// lists built from resource numbers, the USGS parameter texts and the sample format.
#pragma once

#include <utility>

#include "FASTCustomProperty.h"
#include "HostCallGuard.h"
#include "PropertyAppend.h"
#include "velimcore/FormatCodecDateProperty.h"
#include "velimcore/FormatCodecDoubleProperty.h"
#include "velimcore/FormatCodecExclusivePropertySetInterface.h"
#include "velimcore/FormatCodecIntProperty.h"
#include "velimcore/FormatCodecSampleFormatProperty.h"
#include "velimcore/FormatCodecStringProperty.h"

// A host value property (text, number, date, sample format) for one FAST index.
template <class Base, int Index>
class FASTValueProperty : public Base, public FASTCustomProperty {
 public:
  template <class... Args>
  explicit FASTValueProperty(Args &&...args) : Base(std::forward<Args>(args)...), FASTCustomProperty(Index) {
    describeFASTProperty(*this, Index);
  }
  Velim::FormatCodecPropertyInterface *clone() const override {
    return PluginFrame::guardHostCall<Velim::FormatCodecPropertyInterface *>(
        nullptr, [&] { return new FASTValueProperty(*this); });
  }
};

// A member of a FAST choice list: a flag named by resource numbers.
class FASTVoidProperty : public Velim::FormatCodecPropertyInterface, public FASTCustomProperty {
 public:
  FASTVoidProperty(unsigned name, unsigned description);
  ~FASTVoidProperty() override;
  Velim::FormatCodecPropertyInterface *clone() const override;
};

// A FAST choice list: count members named first + nameStep x k with descriptions description +
// descriptionStep x k, and the selected one.
template <int Index>
class FASTExclusiveSet : public Velim::FormatCodecExclusivePropertySetInterface, public FASTCustomProperty {
 public:
  FASTExclusiveSet(int selected, int count, unsigned first, unsigned nameStep, unsigned description,
                   unsigned descriptionStep)
      : FASTCustomProperty(Index) {
    describeFASTProperty(*this, Index);
    for (int k = 0; k < count; ++k) {
      const unsigned step = static_cast<unsigned>(k);
      PluginFrame::appendProperty(*this,
                                  FASTVoidProperty(first + nameStep * step, description + descriptionStep * step));
    }
    setSelectedIndex(selected);
  }
  Velim::FormatCodecPropertyInterface *clone() const override {
    return PluginFrame::guardHostCall<Velim::FormatCodecPropertyInterface *>(
        nullptr, [&] { return new FASTExclusiveSet(*this); });
  }
};

// The 15 USGS projection parameter texts; the host sees only the name and description.
class FASTUSGSParams : public Velim::FormatCodecPropertyInterface, public FASTCustomProperty {
 public:
  static constexpr int kCount = 15;
  static constexpr int kPitch = 25;

  explicit FASTUSGSParams(const char *const texts[kCount]);
  ~FASTUSGSParams() override;
  Velim::FormatCodecPropertyInterface *clone() const override;
  // Text k (0 to 14), or the empty text.
  const char *param(int k) const;

 private:
  char params_[kCount * kPitch];
};

using FASTBandType = FASTExclusiveSet<1>;
using FASTBandFilenameProperty = FASTValueProperty<Velim::FormatCodecStringProperty, 2>;
using FASTReqId = FASTValueProperty<Velim::FormatCodecStringProperty, 3>;
using FASTLocationFirst = FASTValueProperty<Velim::FormatCodecStringProperty, 4>;
using FASTAcquisitionDateFirst = FASTValueProperty<Velim::FormatCodecDateProperty, 5>;
using FASTLookAngle = FASTValueProperty<Velim::FormatCodecDoubleProperty, 6>;
using FASTLocationLast = FASTValueProperty<Velim::FormatCodecStringProperty, 7>;
using FASTProductType = FASTExclusiveSet<8>;
using FASTProductSize = FASTExclusiveSet<9>;
using FASTTypeOfProcessing = FASTExclusiveSet<10>;
using FASTResampling = FASTExclusiveSet<11>;
using FASTBias = FASTValueProperty<Velim::FormatCodecDoubleProperty, 12>;
using FASTGain = FASTValueProperty<Velim::FormatCodecDoubleProperty, 13>;
using FASTMapProjectionType = FASTExclusiveSet<14>;
using FASTEllipsoid = FASTValueProperty<Velim::FormatCodecStringProperty, 15>;
using FASTDatum = FASTValueProperty<Velim::FormatCodecStringProperty, 16>;
using FASTZoneNum = FASTValueProperty<Velim::FormatCodecIntProperty, 18>;
using FASTCenterPixelNumber = FASTValueProperty<Velim::FormatCodecIntProperty, 19>;
using FASTCenterLineNumber = FASTValueProperty<Velim::FormatCodecIntProperty, 20>;
using FASTOffset = FASTValueProperty<Velim::FormatCodecIntProperty, 21>;
using FASTOrientationAngle = FASTValueProperty<Velim::FormatCodecDoubleProperty, 22>;
using FASTSunElevationAngle = FASTValueProperty<Velim::FormatCodecDoubleProperty, 23>;
using FASTSunAzimuthAngle = FASTValueProperty<Velim::FormatCodecDoubleProperty, 24>;
using FASTSampleFormat = FASTValueProperty<Velim::FormatCodecSampleFormatProperty, 27>;
