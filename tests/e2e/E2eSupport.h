// What the end-to-end tests share: the deliverables folder, temporary folders and running programs.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

inline std::string binFolder() {
  const char *folder = std::getenv("VELIM_BIN_DIR");
  return folder ? folder : ".";
}

// The file's bytes (empty when it cannot be read), read in blocks: tests compare images of tens of
// megabytes, which a character at a time makes slow under the sanitizers.
inline std::string fileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) bytes.append(block, static_cast<size_t>(in.gcount()));
  return bytes;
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

// How startTool runs the tool.
struct ToolStart {
  std::string folder = ".";  // its working folder
  int output = -1;           // its standard output (and error when `error` is -1); /dev/null when -1
  int error = -1;
  int ignoredSignal = 0;                 // a signal it starts ignoring, as under nohup
  std::vector<std::string> environment;  // added to the test's own
  uid_t user = 0;                        // with `asUser`, the user it runs as, with the group
  gid_t group = 0;
  bool asUser = false;
};

// Starts the velim tool (standard input /dev/null, no core files); answers its process id, or -1.
inline pid_t startTool(const std::vector<std::string> &arguments, const ToolStart &start) {
  std::vector<std::string> words{VELIM_TOOL};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char *> argv;
  for (std::string &word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  // The added entries go first, so that they are the ones found.
  std::vector<std::string> added = start.environment;
  std::vector<char *> envp;
  for (std::string &entry : added) envp.push_back(&entry[0]);
  for (char **entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
  envp.push_back(nullptr);
  const pid_t child = fork();
  if (child != 0) return child;
  // Only calls that are safe after fork from here on.
  const int nothing = open("/dev/null", O_RDWR);
  const struct rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  if (start.ignoredSignal != 0) signal(start.ignoredSignal, SIG_IGN);
  if (start.asUser && (setgroups(0, nullptr) != 0 || setgid(start.group) != 0 || setuid(start.user) != 0)) _exit(126);
  if (chdir(start.folder.c_str()) != 0) _exit(127);
  dup2(nothing, 0);
  dup2(start.output >= 0 ? start.output : nothing, 1);
  dup2(start.error >= 0 ? start.error : start.output >= 0 ? start.output : nothing, 2);
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

// Waits for the child, killing it once `seconds` have passed, so that no test waits for ever; answers
// its status as waitpid gives it, or -1 when it was killed or could not be waited for.
inline int statusWithin(pid_t child, int seconds = 60) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return status;
    if (ended < 0) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The child's exit status, waited for as statusWithin does; -1 when it did not exit.
inline int exitWithin(pid_t child, int seconds = 60) {
  const int status = statusWithin(child, seconds);
  return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the descriptor gives until its writer closes it, or until `seconds` have passed.
inline std::string readUntilClosed(int descriptor, int seconds = 60) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    struct pollfd wanted = {descriptor, POLLIN, 0};
    if (left.count() <= 0 || poll(&wanted, 1, static_cast<int>(left.count())) <= 0) return bytes;
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    if (got <= 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(got));
  }
}
