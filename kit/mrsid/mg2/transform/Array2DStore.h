// Where the owned planes of arrays come from and go back to, for arrays that are made and dropped strip
// after strip: a store keeps what comes back and hands it out again, so that the memory a decode
// touches stays the memory it touched before. An array without a store uses new and delete.
#pragma once

#include <cstddef>

namespace Quovane {

template <typename T>
class Array2DStore {
 public:
  virtual ~Array2DStore() = default;
  // Room for count values, not initialised; raises what new raises.
  virtual T *take(size_t count) = 0;
  // A plane that take gave out for count values.
  virtual void give(T *plane, size_t count) = 0;
};

}  // namespace Quovane
