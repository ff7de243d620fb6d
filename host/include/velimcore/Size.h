// A raster size as the host passes it: columns first, then rows.
#pragma once

namespace Velim {

struct Size {
  int columns;
  int rows;
};

}  // namespace Velim
