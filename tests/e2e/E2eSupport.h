// What the end-to-end tests share: the deliverables folder, temporary folders and running programs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

inline std::string binFolder() {
  const char *folder = std::getenv("VELIM_BIN_DIR");
  return folder ? folder : ".";
}

// A fresh folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/ve2eXXXXXX";
    path_ = mkdtemp(name) ? name : "";
  }
  ~TempFolder() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

// Runs a shell command; answers its exit status and what it printed (stderr too when asked).
inline int runCommand(const std::string &command, std::string &output, bool withErrors) {
  std::string full = command + (withErrors ? " 2>&1" : " 2>/dev/null");
  FILE *pipe = popen(full.c_str(), "r");
  if (pipe == nullptr) return -1;
  output.clear();
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the sample maker into `folder`; false when it fails. `samples` gets the paths it printed.
inline bool makeSamples(const std::string &folder, std::vector<std::string> &samples) {
  std::string listing;
  if (runCommand(std::string(MAKE_SAMPLES) + " " + folder, listing, false) != 0) return false;
  std::istringstream lines(listing);
  samples.clear();
  for (std::string sample; std::getline(lines, sample);)
    if (!sample.empty()) samples.push_back(sample);
  return true;
}
