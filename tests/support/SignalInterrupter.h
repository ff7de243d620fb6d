// Interrupts the thread that makes it with a signal whose handler does not restart calls, every few
// milliseconds for a tenth of a second, and then runs `release`, which unblocks the call the thread
// waits in: a call that a signal interrupts (a FIFO's open or read) then fails with EINTR unless its
// caller makes it again. The handler counts the signals that arrived.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

class SignalInterrupter {
 public:
  explicit SignalInterrupter(std::function<void()> release) : target_(pthread_self()) {
    struct sigaction action = {};
    action.sa_handler = count;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &saved_);
    counted() = 0;
    thread_ = std::thread([this, release] {
      for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pthread_kill(target_, SIGUSR1);
      }
      release();
    });
  }
  ~SignalInterrupter() {
    thread_.join();
    sigaction(SIGUSR1, &saved_, nullptr);
  }
  SignalInterrupter(const SignalInterrupter &) = delete;
  SignalInterrupter &operator=(const SignalInterrupter &) = delete;

  // The signals handled since the last interrupter was made.
  static int interruptions() { return counted(); }

 private:
  static std::atomic<int> &counted() {
    static std::atomic<int> signals{0};
    return signals;
  }
  static void count(int) { ++counted(); }

  pthread_t target_;
  struct sigaction saved_ = {};
  std::thread thread_;
};
