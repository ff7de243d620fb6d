/*
 * Creates the scratch folder on the first call of instance and turns names into files inside it.
 * Failures to create, write or size are thrown as runtime_error, so a target does not go on with a
 * file that is incomplete.
 */
#include "FuzzFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

FuzzFiles &FuzzFiles::instance() {
  static FuzzFiles files;
  return files;
}

FuzzFiles::FuzzFiles() {
  const char *scratch = std::getenv("VELIM_FUZZ_SCRATCH");
  const char *temporary = std::getenv("TMPDIR");
  const std::string parent = scratch ? scratch : temporary ? temporary : "/tmp";
  std::filesystem::create_directories(parent);
  std::string pattern = parent + "/velim-fuzz-XXXXXX";
  // mkdtemp overwrites the X's in place, so pattern holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder in " + parent);
  folder_ = pattern;
}

FuzzFiles::~FuzzFiles() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(folder_, ignored);
}

std::string FuzzFiles::write(const std::string &name, const uint8_t *data, size_t size) {
  const std::string file = path(name);
  FILE *out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot write " + file);
  const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
  // Buffered bytes may reach the disk only at fclose, so its result counts as much as that of
  // fwrite.
  if (std::fclose(out) != 0 || !written) throw std::runtime_error("cannot write " + file);
  return file;
}

void FuzzFiles::resize(const std::string &name, size_t size) {
  const std::string file = path(name);
  // O_TRUNC drops the old bytes first; otherwise those below the new size would survive instead of
  // reading as zero.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const bool sized = fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0;
  if (fd >= 0) close(fd);
  if (!sized) throw std::runtime_error("cannot size " + file);
}
