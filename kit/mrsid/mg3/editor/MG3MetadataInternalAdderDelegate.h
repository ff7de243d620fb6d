// The payload source of an added or copied metadata item in a packet database: the caller's adder,
// behind the item's length unless the adder writes the whole payload itself.
#pragma once

#include "mg3/database/DBIndirectStreamDelegate.h"
#include "mg3/editor/MG3MetadataAdderDelegate.h"

namespace Quovane {

class MG3MetadataInternalAdderDelegate : public DBIndirectStreamDelegate {
 public:
  // The adder is deleted with this delegate when owns is set, else borrowed.
  MG3MetadataInternalAdderDelegate(MG3MetadataAdderDelegate *adder, bool owns, const MG3MetadataDesc &desc)
      : adder_(adder), ownsAdder_(owns), desc_(desc) {}
  ~MG3MetadataInternalAdderDelegate() override;
  MG3MetadataInternalAdderDelegate(const MG3MetadataInternalAdderDelegate &) = delete;
  MG3MetadataInternalAdderDelegate &operator=(const MG3MetadataInternalAdderDelegate &) = delete;

  QVStatusCode writePayload(QVIOStreamInf &stream) override;

 private:
  MG3MetadataAdderDelegate *adder_;
  bool ownsAdder_;
  MG3MetadataDesc desc_;
};

}  // namespace Quovane
