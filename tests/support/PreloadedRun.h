// A shell command run with a library of the tests preloaded (LD_PRELOAD) and settings put in its
// environment, as the failing libraries' own tests run system programs under them.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct PreloadedRun {
  int status = -1;  // the exit status; -1 when the command did not exit
  std::string output;
};

// stderr joins stdout.
inline PreloadedRun runPreloaded(const std::string &library, const std::string &settings, const std::string &command) {
  const std::string line = "env " + settings + " LD_PRELOAD=" + library + " " + command + " 2>&1";
  PreloadedRun run;
  FILE *pipe = popen(line.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
