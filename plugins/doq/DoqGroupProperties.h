// The DOQ properties that group other properties: the quadrangle, the state and nation lists, the
// datums and the list of source images with its image ids.
#pragma once

#include "DoqProperty.h"
#include "DoqPropertyNames.h"
#include "velimcore/FormatCodecInclusivePropertySetInterface.h"

// A clone of the last member of the group whose name is the text of resource string `nameId`; null
// when there is none.
Velim::FormatCodecPropertyInterface *cloneLastMemberNamed(const Velim::FormatCodecInclusivePropertySetInterface &group,
                                                          unsigned nameId);

// Name, quadrant (when given), north-west corner, south-east corner and production date.
class DoqQuadrangle : public DoqPropertyOf<DoqQuadrangle, Velim::FormatCodecInclusivePropertySetInterface> {
 public:
  DoqQuadrangle();
  Velim::FormatCodecPropertyInterface *getMember(unsigned nameId) const { return cloneLastMemberNamed(*this, nameId); }
  Velim::FormatCodecPropertyInterface *getName() const { return getMember(DoqLabels::kQuadrangleName.name); }
  Velim::FormatCodecPropertyInterface *getQuadrant() const { return getMember(DoqLabels::kQuadrant.name); }
  Velim::FormatCodecPropertyInterface *getNorthWestCorner() const { return getMember(DoqLabels::kNorthWestCorner.name); }
  Velim::FormatCodecPropertyInterface *getSouthEastCorner() const { return getMember(DoqLabels::kSouthEastCorner.name); }
  Velim::FormatCodecPropertyInterface *getProductionDate() const;
};

class DoqStateList : public DoqPropertyOf<DoqStateList, Velim::FormatCodecInclusivePropertySetInterface> {
 public:
  DoqStateList();
};

class DoqNationList : public DoqPropertyOf<DoqNationList, Velim::FormatCodecInclusivePropertySetInterface> {
 public:
  DoqNationList();
};

// A datum: its name, origin and the four quadrangle corners.
class DoqDatum : public Velim::FormatCodecInclusivePropertySetInterface {
 public:
  Velim::FormatCodecPropertyInterface *getMember(unsigned nameId) const { return cloneLastMemberNamed(*this, nameId); }
  Velim::FormatCodecPropertyInterface *getName() const { return getMember(DoqLabels::kDatumName.name); }
  Velim::FormatCodecPropertyInterface *getOrigin() const { return getMember(DoqLabels::kDatumOrigin.name); }
  // `corner` is one of the DoqLabels datum corner labels.
  Velim::FormatCodecPropertyInterface *getCorner(const DoqLabel &corner) const { return getMember(corner.name); }
};

class DoqInternalDatum : public DoqPropertyOf<DoqInternalDatum, DoqDatum> {
 public:
  // The primary (index 2) or secondary (index 3) datum group.
  explicit DoqInternalDatum(int index);
};

// One source image: its id text and its date.
class DoqImageId : public DoqPropertyOf<DoqImageId, Velim::FormatCodecInclusivePropertySetInterface> {
 public:
  DoqImageId();
};

class DoqImageIdList : public Velim::FormatCodecInclusivePropertySetInterface {
 public:
  // Clones of the id text and the date of image id `index`; null outside 0 .. members - 1.
  Velim::FormatCodecPropertyInterface *getIdText(int index) const;
  Velim::FormatCodecPropertyInterface *getIdDate(int index) const;
};

class DoqInternalImageIdList : public DoqPropertyOf<DoqInternalImageIdList, DoqImageIdList> {
 public:
  DoqInternalImageIdList();
};
