// The C library's seek origin for a stream origin, shared by the streams that sit on a FILE.
#pragma once

#include <cstdio>

#include "QVIOStreamInf.h"

namespace Quovane {

// False for an origin that has no C library counterpart.
inline bool stdioWhence(QVIOSeekOrigin origin, int &whence) {
  switch (origin) {
    case QV_SEEK_FROM_START:
      whence = SEEK_SET;
      return true;
    case QV_SEEK_FROM_CURRENT:
      whence = SEEK_CUR;
      return true;
    case QV_SEEK_FROM_END:
      whence = SEEK_END;
      return true;
    default:
      return false;
  }
}

}  // namespace Quovane
