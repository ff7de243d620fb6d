// The folder where a fuzz target puts the files a host would open: one per process, made under
// $VELIM_FUZZ_SCRATCH (or the temporary folder) at first use and removed when the process ends normally.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzFiles {
 public:
  static FuzzFiles &instance();

  std::string path(const std::string &name) const { return folder_ + "/" + name; }
  // Replaces the file's bytes; answers its path.
  std::string write(const std::string &name, const uint8_t *data, size_t size);
  // Makes the file that many bytes long, all zero, without writing them (the file system keeps it sparse).
  void resize(const std::string &name, size_t size);

 private:
  FuzzFiles();
  ~FuzzFiles();
  FuzzFiles(const FuzzFiles &) = delete;
  FuzzFiles &operator=(const FuzzFiles &) = delete;

  std::string folder_;
};
