// Ends velim as a memory failure where an allocation that failed cannot be answered where it happened:
// a library's own start-up that throws std::bad_alloc while the loader runs it (GDAL's, as the kit
// loads qvgeo.so) ends in std::terminate, as no caller can catch what a static initialiser throws.
#pragma once

class OutOfMemoryEnd {
 public:
  // From now on a std::bad_alloc that reaches std::terminate ends velim with its line for memory and
  // status 1, the temporary output removed; any other end in std::terminate stays an abort.
  static void install();
};
