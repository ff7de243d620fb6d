#include "BothPaths.h"

#include "QVWorkerPool.h"

using Quovane::QVWorkerPool;

void readOnBothPaths(const std::function<void(ReadRecord &)> &read) {
  // Made once: the workers' threads start with the first group and serve every input after it.
  static QVWorkerPool serial(1), workers(3, 0);
  ReadRecord onSerial, onWorkers;
  {
    QVWorkerPool::Scope scope(serial);
    read(onSerial);
  }
  {
    QVWorkerPool::Scope scope(workers);
    read(onWorkers);
  }
  expectAlike(onSerial, onWorkers);
}
