// The threads of the test process as the system lists them, for tests of when decoding threads start
// and end.
#pragma once

#include <dirent.h>

#include <chrono>
#include <thread>

// The process's threads now; -1 when the system's list cannot be read.
inline int threadsOfProcess() {
  DIR *tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent *entry = readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  closedir(tasks);
  return count;
}

// The process's threads once they have become `expected`, or after about a second: a joined thread
// leaves the system's list a moment after the join returns.
inline int threadsSettlingAt(int expected) {
  int count = threadsOfProcess();
  for (int i = 0; i < 200 && count != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    count = threadsOfProcess();
  }
  return count;
}
