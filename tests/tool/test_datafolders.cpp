// PROJ's folders as velim works them out before PROJ is loaded hold every folder of the search path that
// PROJ itself gives for the same environment: the rule of OUT and GDAL's log cannot drift from PROJ. Each
// environment is tried in a process of its own, which asks velim first and then loads PROJ to ask it.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <proj.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "DataFolders.h"
#include "TempFolder.h"

namespace {

// The folders of PROJ's search path that velim leaves out, one a line, with the environment `set` (an
// empty value is set empty) and `unset` applied; "" when none.
std::string missedUnder(const std::map<std::string, std::string> &set, const std::vector<std::string> &unset) {
  int answer[2];
  if (pipe(answer) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(answer[0]);
    for (const std::string &name : unset) unsetenv(name.c_str());
    for (const auto &[name, value] : set) setenv(name.c_str(), value.c_str(), 1);
    const std::vector<DataFolder> folders = dataFolders();
    void *proj = dlopen(PROJ_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    const auto info = proj != nullptr ? reinterpret_cast<PJ_INFO (*)()>(dlsym(proj, "proj_info")) : nullptr;
    std::string missed = info == nullptr ? std::string("PROJ does not load: ") + dlerror() + "\n" : "";
    const std::string search = info != nullptr && info().searchpath != nullptr ? info().searchpath : "";
    for (size_t start = 0; info != nullptr && start <= search.size();) {
      const size_t colon = std::min(search.find(':', start), search.size());
      const std::string folder = search.substr(start, colon - start);
      bool kept = folder.empty();
      for (const DataFolder &known : folders) kept = kept || (known.path == folder && known.library == "PROJ");
      if (!kept) missed += folder + "\n";
      start = colon + 1;
    }
    const ssize_t wrote = write(answer[1], missed.data(), missed.size());
    _exit(wrote == static_cast<ssize_t>(missed.size()) ? 0 : 1);
  }
  close(answer[1]);
  std::string missed;
  char buffer[512];
  for (ssize_t got; (got = read(answer[0], buffer, sizeof buffer)) > 0;)
    missed.append(buffer, static_cast<size_t>(got));
  close(answer[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? missed : "the asking process failed";
}

TEST(DataFolders, EveryFolderOfProjsSearchPathIsOneOfVelims) {
  TempFolder home;
  const struct {
    const char *name;
    std::map<std::string, std::string> set;
    std::vector<std::string> unset;
  } cases[] = {
      {"as the tests run", {}, {}},
      {"XDG_DATA_HOME", {{"XDG_DATA_HOME", home.file("xdg")}}, {}},
      {"XDG_DATA_HOME empty", {{"XDG_DATA_HOME", ""}}, {}},
      {"HOME", {{"HOME", home.path()}}, {"XDG_DATA_HOME"}},
      {"HOME that is not there", {{"HOME", home.file("none")}}, {"XDG_DATA_HOME"}},
      {"no HOME", {}, {"HOME", "XDG_DATA_HOME"}},
      {"PROJ_USER_WRITABLE_DIRECTORY", {{"PROJ_USER_WRITABLE_DIRECTORY", home.file("user")}}, {}},
      {"PROJ_DATA", {{"PROJ_DATA", home.file("a") + ":" + home.file("b")}}, {"PROJ_LIB"}},
      {"PROJ_LIB", {{"PROJ_LIB", home.file("c")}}, {"PROJ_DATA"}},
      {"PROJ_DATA and PROJ_LIB", {{"PROJ_DATA", home.file("a")}, {"PROJ_LIB", home.file("c")}}, {}},
      {"PROJ_DATA empty", {{"PROJ_DATA", ""}, {"PROJ_LIB", home.file("c")}}, {}},
  };
  for (const auto &c : cases) EXPECT_EQ(missedUnder(c.set, c.unset), "") << c.name;
}

}  // namespace
