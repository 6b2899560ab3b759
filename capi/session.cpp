#include "session.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "host/application.h"
#include "host/component.h"
#include "host/errors.h"

namespace capi {
namespace {

struct Platform {
  std::unique_ptr<host::HeadlessApplication> application;
  std::map<std::u16string, std::unique_ptr<host::ControlInstance>, std::less<>> kept;
};

std::mutex g_lock;
// Made once and never ended: the caller's thread that exits may not be the one Qt's objects
// belong to, and the platform's own statics go before any teardown of ours could run. The process
// gives its memory back whole; a late call finds the platform still there.
Platform* g_platform = nullptr;
// The thread that made the first control, once one is made.
std::optional<std::thread::id> g_owner;

thread_local std::string t_last_error;

void CheckOwnerLocked() {
  if (g_owner && *g_owner != std::this_thread::get_id()) {
    throw Refusal{kFailed,
                  "called from another thread than the one that made the first control; "
                  "every call on controls must come from that thread"};
  }
}

}  // namespace

void StartPlatform() {
  const std::lock_guard lock(g_lock);
  CheckOwnerLocked();
  if (g_platform != nullptr) return;
  // Qt keeps argc and argv for the application's life, and is given only a program name.
  static int argc = 1;
  static char name[] = "scrivet";
  static char* argv[] = {name, nullptr};
  auto platform = std::make_unique<Platform>();
  try {
    platform->application = std::make_unique<host::HeadlessApplication>(
        argc, argv, host::ApplicationKind::kWithGraphics);
  } catch (const host::PlatformError& error) {
    throw Refusal{kFailed, std::string("the platform cannot start: ") + error.what()};
  }
  g_platform = platform.release();
}

void ClaimOwnerThread() {
  const std::lock_guard lock(g_lock);
  if (!g_owner) g_owner = std::this_thread::get_id();
}

void CheckOwnerThread() {
  const std::lock_guard lock(g_lock);
  CheckOwnerLocked();
}

void KeepLibraryLoaded(std::u16string_view progid) {
  if (g_platform == nullptr || g_platform->kept.find(progid) != g_platform->kept.end()) return;
  try {
    g_platform->kept.emplace(std::u16string(progid), host::CreateControl(progid));
  } catch (const host::PlatformError&) {
    // Only a saving: each control still loads its library while it lives.
  }
}

void SetLastError(std::string text) {
  t_last_error = std::move(text);
}

const char* LastError() {
  return t_last_error.c_str();
}

}  // namespace capi
