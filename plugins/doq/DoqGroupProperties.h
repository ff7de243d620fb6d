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
  // Clones of the members by name (the host's getMember reads them by position).
  Velim::FormatCodecPropertyInterface *getName() const { return memberNamed(DoqLabels::kQuadrangleName); }
  Velim::FormatCodecPropertyInterface *getQuadrant() const { return memberNamed(DoqLabels::kQuadrant); }
  Velim::FormatCodecPropertyInterface *getNorthWestCorner() const { return memberNamed(DoqLabels::kNorthWestCorner); }
  Velim::FormatCodecPropertyInterface *getSouthEastCorner() const { return memberNamed(DoqLabels::kSouthEastCorner); }
  Velim::FormatCodecPropertyInterface *getProductionDate() const;

 private:
  Velim::FormatCodecPropertyInterface *memberNamed(const DoqLabel &label) const {
    return cloneLastMemberNamed(*this, label.name);
  }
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
  // Clones of the members by name (the host's getMember reads them by position).
  Velim::FormatCodecPropertyInterface *getName() const {
    return cloneLastMemberNamed(*this, DoqLabels::kDatumName.name);
  }
  Velim::FormatCodecPropertyInterface *getOrigin() const {
    return cloneLastMemberNamed(*this, DoqLabels::kDatumOrigin.name);
  }
  // `corner` is one of the DoqLabels datum corner labels.
  Velim::FormatCodecPropertyInterface *getCorner(const DoqLabel &corner) const {
    return cloneLastMemberNamed(*this, corner.name);
  }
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
