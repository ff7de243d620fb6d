// The tables behind internal projection descriptions: metres per linear unit by unit name, and the
// USGS State Plane zone of a stored zone code.
#pragma once

#include <cstdint>

namespace Quovane {
namespace QVIProjectionTables {

// Metres per unit for a unit name compared without regard to case; 1.0 for a name the table does not
// hold.
double metresPerUnit(const char *name);

// The USGS zone number whose stored code this is, or 0 when there is none. Code 0 means no stored code
// and gives 0.
int32_t usgsZoneFromStoredCode(int32_t code);

}  // namespace QVIProjectionTables
}  // namespace Quovane
