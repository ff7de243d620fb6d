/*
 * Common state of the properties, which start as optional, not context sensitive and
 * codec-specific; a derived constructor can then set another identifier, as FormatCodecCorrelation
 * does.
 */
#include "velimcore/FormatCodecPropertyInterface.h"

namespace Velim {

FormatCodecPropertyInterface::FormatCodecPropertyInterface(int dataType)
    : identifier_(PropertyIdCodecSpecific),
      dataType_(dataType),
      usage_(0),
      level_(0),
      required_(false),
      contextSensitive_(false) {}

FormatCodecPropertyInterface::FormatCodecPropertyInterface(const FormatCodecPropertyInterface &other) = default;

FormatCodecPropertyInterface &FormatCodecPropertyInterface::operator=(const FormatCodecPropertyInterface &other) =
    default;

FormatCodecPropertyInterface::~FormatCodecPropertyInterface() = default;

}  // namespace Velim
