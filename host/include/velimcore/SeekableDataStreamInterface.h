// A byte stream that can move. Origins: 0 from the start, 1 from the end, 2 from the current position.
#pragma once

#include "velimcore/DataStreamInterface.h"

namespace Velim {

class VELIM_API SeekableDataStreamInterface : public DataStreamInterface {
 public:
  enum Origin { FromStart = 0, FromEnd = 1, FromCurrent = 2 };

  ~SeekableDataStreamInterface() override;
  // Answers the new position.
  virtual int seek(int offset, int origin) = 0;
};

}  // namespace Velim
