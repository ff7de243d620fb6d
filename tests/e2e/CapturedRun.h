// One run of the velim tool with its standard output in a file and its standard error a pipe, a
// pseudo-terminal or a file, everything it wrote kept; a run that outlives its deadline is killed, so
// that a tool waiting on a FIFO fails the test instead of hanging it.
#pragma once

#include <poll.h>
#include <pty.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <vector>

#include "E2eSupport.h"

enum class ErrorStream { Pipe, Terminal, File };

struct CapturedRun {
  int status = -1;  // the exit status; -1 for a run killed at its deadline or ended by a signal
  std::string out, err;
};

// `folder` holds the files of the capture; `start` says where and as whom the tool runs. A file for the
// standard error begins as `earlier`, and is opened to append when `append` is set.
inline CapturedRun runCaptured(const std::vector<std::string> &arguments, const std::string &folder, ErrorStream errors,
                               ToolStart start = ToolStart(), const std::string &earlier = "", bool append = false) {
  CapturedRun run;
  const std::string outPath = folder + "/captured.out", errPath = folder + "/captured.err";
  start.output = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int ours = -1;
  if (errors == ErrorStream::File) {
    std::ofstream(errPath, std::ios::binary) << earlier;
    start.error = open(errPath.c_str(), O_WRONLY | O_CLOEXEC | (append ? O_APPEND : 0));
  } else if (errors == ErrorStream::Pipe) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return run;
    ours = ends[0];
    start.error = ends[1];
  } else {
    struct termios raw;
    cfmakeraw(&raw);
    if (openpty(&ours, &start.error, nullptr, &raw, nullptr) != 0) return run;
  }
  const pid_t child = startTool(arguments, start);
  close(start.output);
  close(start.error);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // A terminal answers EIO once the tool, its last user, is gone.
  for (char buffer[4096]; ours >= 0;) {
    struct pollfd wait = {ours, POLLIN, 0};
    if (poll(&wait, 1, 100) == 0) {
      if (std::chrono::steady_clock::now() < deadline) continue;
      kill(child, SIGKILL);
      break;
    }
    const ssize_t got = read(ours, buffer, sizeof buffer);
    if (got <= 0) break;
    run.err.append(buffer, static_cast<size_t>(got));
  }
  if (ours >= 0) close(ours);
  int status = 0;
  while (child > 0 && waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) kill(child, SIGKILL);
    usleep(10000);
  }
  run.status = child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = fileBytes(outPath);
  if (errors == ErrorStream::File) run.err = fileBytes(errPath);
  return run;
}
