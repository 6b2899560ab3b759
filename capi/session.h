// What the C API keeps for the whole process: the platform, started by the first call that needs
// it, the thread that made the first control, the libraries of the controls made so far, and each
// thread's last error.
#pragma once

#include <string>
#include <string_view>

namespace capi {

// The statuses, as scrivet-render exits (scrivet.h names them for C).
enum Status : int {
  kOk = 0,
  kFailed = 1,
  kBadValue = 2,
  kReportedError = 3,
};

// A call's outcome: its status and, for any other than kOk, why.
struct Outcome {
  Status status = kOk;
  std::string error;
};

// Raised inside a call to end it with the status and the reason.
struct Refusal {
  Status status;
  std::string error;
};

// Starts the platform on this thread when it has not started yet (or finds the program's own Qt
// application). Raises Refusal (kFailed) when a control was made on another thread, or the
// platform cannot start.
void StartPlatform();
// Makes this thread the one every later call must come from, once it has made the first control.
void ClaimOwnerThread();
// Raises Refusal (kFailed) when the first control was made on another thread.
void CheckOwnerThread();

// Keeps a control's library loaded for the rest of the process, as a batch keeps it between its
// lines: the next control of that identifier then need not load and check it again.
void KeepLibraryLoaded(std::u16string_view progid);

// This thread's last error, "" after a call that succeeded.
void SetLastError(std::string text);
const char* LastError();

}  // namespace capi
