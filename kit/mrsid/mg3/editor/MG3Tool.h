// Base of the kit's MG3 tools: objects that work on a container they borrow.
#pragma once

namespace Quovane {

class MG3Tool {
 public:
  virtual ~MG3Tool() {}
};

}  // namespace Quovane
