// The one place where a failure inside a plug-in stops before it reaches the host. Every entry point
// that the host calls runs its body through guardHostCall with the answer it documents for failure
// (null, false, 0 rows, the codec's "not recognised" answer). Whatever the body throws (a host
// exception by pointer, which is deleted here, a kit QVUtilException, std::bad_alloc or anything else)
// ends as that answer; nothing propagates into the host, which has no way to catch our exceptions,
// apart from the host's own exception where the host expects it (guardHostCallPassingHostException).
// Why the call failed is told to the host as a Windows library tells it, by the thread's last error,
// on every failure and only by what this call met: ERROR_NOT_ENOUGH_MEMORY for memory that ran out
// (std::bad_alloc) and only for that, ERROR_INTERNAL_ERROR for any other exception of ours, the code
// that a file call of the platform (or the host) left when one failed (ERROR_IO_DEVICE for a read that
// the device failed), and ERROR_INVALID_DATA where nothing told more: a file that is damaged, cut short
// or not of the codec's format. A call that succeeds leaves the host's last error as it was.
#pragma once

#include "velimcore/VELIMException.h"
#include "win32layer.h"

#include <new>
#include <type_traits>
#include <utility>

namespace PluginFrame {

// One host call's account of its failure. Made at the call's entry, it takes the host's last error
// aside, so that a code left by an earlier call is never told for this one.
class HostCallAccount {
 public:
  HostCallAccount() : hostsError_(GetLastError()) { SetLastError(ERROR_SUCCESS); }
  HostCallAccount(const HostCallAccount &) = delete;
  HostCallAccount &operator=(const HostCallAccount &) = delete;

  void succeeded() const { SetLastError(hostsError_); }
  // Keeps the code the call met; ERROR_INVALID_DATA when it met none.
  static void failed() {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_DATA);
  }
  static void ranOutOfMemory() { SetLastError(ERROR_NOT_ENOUGH_MEMORY); }
  static void faulted() { SetLastError(ERROR_INTERNAL_ERROR); }

 private:
  DWORD hostsError_;
};

// Whether an answer is the failure answer: answers that cannot be compared (a file specifier) fail only
// by an exception.
template <typename Result, typename = void>
struct FailureAnswer {
  static bool is(const Result &, const Result &) { return false; }
};
template <typename Result>
struct FailureAnswer<Result, std::void_t<decltype(std::declval<const Result &>() == std::declval<const Result &>())>> {
  static bool is(const Result &answer, const Result &onFailure) { return answer == onFailure; }
};

template <typename Result>
auto failureAnswerIs(const Result &onFailure) {
  return [onFailure](const Result &answer) { return FailureAnswer<Result>::is(answer, onFailure); };
}

// The body's answer, or onFailure for whatever it throws, with the failure told; `failing` says which
// answers of the body are failures. The host's exception goes on to the caller when `passHostException`.
template <bool passHostException, typename Result, typename Body, typename Failing>
Result runHostCall(Result onFailure, Body &&body, Failing &&failing) noexcept(!passHostException) {
  const HostCallAccount account;
  try {
    Result answer = std::forward<Body>(body)();
    if (failing(static_cast<const Result &>(answer)))
      account.failed();
    else
      account.succeeded();
    return answer;
  } catch (Velim::VELIMException *error) {
    account.failed();
    if constexpr (passHostException) throw;
    delete error;
  } catch (const std::bad_alloc &) {
    account.ranOutOfMemory();
  } catch (...) {
    account.faulted();
  }
  return onFailure;
}

// identifyFile answers 0 for a file that the codec takes; every other answer says why it does not.
inline bool identifyFailed(int answer) { return answer != 0; }
// A question that any answer answers (does the codec know this property name?) fails only by a throw.
inline bool noAnswerFails(bool) { return false; }

// With the answers that are failures named by `failing` (identifyFailed, noAnswerFails).
template <typename Result, typename Body, typename Failing>
Result guardHostCall(Result onFailure, Body &&body, Failing &&failing) noexcept {
  return runHostCall<false>(std::move(onFailure), std::forward<Body>(body), std::forward<Failing>(failing));
}

template <typename Result, typename Body>
Result guardHostCall(Result onFailure, Body &&body) noexcept {
  const auto failing = failureAnswerIs(onFailure);
  return runHostCall<false>(std::move(onFailure), std::forward<Body>(body), failing);
}

// The same, except that the host's own exception goes on to the caller: for the one entry point whose
// host tells a file that cannot be opened from one that opens but cannot be read by that exception.
// Everything else still ends as the failure answer.
template <typename Result, typename Body>
Result guardHostCallPassingHostException(Result onFailure, Body &&body) {
  const auto failing = failureAnswerIs(onFailure);
  return runHostCall<true>(std::move(onFailure), std::forward<Body>(body), failing);
}

// For entry points that answer nothing: a failure leaves the object as the body left it.
template <typename Body>
void guardHostCall(Body &&body) noexcept {
  runHostCall<false>(
      false,
      [&] {
        std::forward<Body>(body)();
        return true;
      },
      noAnswerFails);
}

}  // namespace PluginFrame
