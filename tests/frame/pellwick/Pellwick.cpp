// Stand-in for the sibling library that knows the product's registry root, exported as the plain
// C++ function the frame looks up by its decorated name.
#include <cstring>

#include "win32layer.h"

#define PELLWICK_ROOT_KEY u"Software\\Pellwick\\Root"

__attribute__((visibility("default"))) UINT GetProductRegistryRootKey(WCHAR *buffer, ULONG capacity) {
  const WCHAR root[] = PELLWICK_ROOT_KEY;
  const ULONG units = sizeof root / sizeof root[0];
  if (buffer == nullptr || capacity < units) return 0;
  std::memcpy(buffer, root, sizeof root);
  return units - 1;
}
