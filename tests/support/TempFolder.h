// A fresh folder under /tmp for one test, removed with everything in it when the object goes.
#pragma once

#include <string>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  const std::string &path() const { return path_; }
  // The full path of a name inside the folder.
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
