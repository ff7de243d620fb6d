// The payload source of a modified metadata item in a packet database: the caller's modifier over the
// item's present bytes, behind the item's length unless the modifier writes the whole payload itself.
#pragma once

#include "mg3/database/DBIndirectStreamDelegate.h"
#include "mg3/editor/MG3MetadataModifierDelegate.h"

namespace Quovane {

class MG3MetadataInternalModifierDelegate : public DBIndirectStreamDelegate {
 public:
  // The modifier and the source stream are each deleted with this delegate when their owns flag is set.
  MG3MetadataInternalModifierDelegate(MG3MetadataModifierDelegate *modifier, bool ownsModifier, QVIOStreamInf *source,
                                      bool ownsSource, const MG3MetadataDesc &desc)
      : modifier_(modifier), ownsModifier_(ownsModifier), source_(source), ownsSource_(ownsSource), desc_(desc) {}
  ~MG3MetadataInternalModifierDelegate() override;
  MG3MetadataInternalModifierDelegate(const MG3MetadataInternalModifierDelegate &) = delete;
  MG3MetadataInternalModifierDelegate &operator=(const MG3MetadataInternalModifierDelegate &) = delete;

  // The modifier reads the present bytes from their start each time.
  QVStatusCode writePayload(QVIOStreamInf &stream) override;

 private:
  MG3MetadataModifierDelegate *modifier_;
  bool ownsModifier_;
  QVIOStreamInf *source_;
  bool ownsSource_;
  MG3MetadataDesc desc_;
};

}  // namespace Quovane
