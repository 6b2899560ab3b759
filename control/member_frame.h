// The one failure frame of the control's public members. Each member runs its body inside the
// frame with its own entry of the suffix table; a failure anywhere in the body ends the member
// with one message box and never reaches the host.
#pragma once

#include <new>
#include <string>
#include <string_view>

#include "host/errors.h"
#include "host/runtime.h"
#include "host/user_control.h"

namespace scrivet {

// Every member that reports with ReportMemberError, one entry each: the events, then the
// properties in the order of the property table, which the suffix table is checked against when
// compiling. Caption's entry is shared by its Get, its Let (the render pass) and the
// word-wrapping printer.
enum class Member {
  kClick,
  kDblClick,
  kMouseDown,
  kMouseMove,
  kMouseUp,
  kCaption,
  kDrawX,
  kDrawY,
  kBackColor,
  kForeColor,
  kRotate,
  kBorderStyle,
  kWrapText,
  kPicture,
  kCount,  // not a member: the size of the suffix table
};

// The suffix appended to "Error in " and the instance's name, e.g. ".Caption. Aborting...".
// The table has one entry per member, in the order of Member: a member without one does not
// compile.
std::u16string_view Suffix(Member member);

// Shows "Error in " + the extender's Name + the member's suffix, OK with the critical-stop icon,
// titled "Error". May itself fail (an unsited control has no Name); the frame absorbs that.
void ReportMemberError(host::UserControl& control, Member member);

// Shows one of the control's own error texts in the same box.
void ShowErrorBox(std::u16string_view text);

namespace detail {
// Runs a report and swallows whatever it throws: a failing report has nobody left to tell.
template <typename Report>
void ReportQuietly(Report&& report) noexcept {
  try {
    report();
  } catch (...) {
  }
}
}  // namespace detail

// Runs body; on any failure runs report instead of letting the failure escape. Returns true
// when the body ran to its end. What the body did before the failure stays done.
template <typename Body, typename Report>
bool RunGuarded(Body&& body, Report&& report) noexcept {
  try {
    body();
    return true;
  } catch (const host::PlatformError& error) {
    // The runtime keeps the error for the report, whose box names it as its cause.
    host::SetErr(error.number(), error.what());
  } catch (const std::bad_alloc&) {
    host::SetErr(host::ErrorNumber::kOutOfMemory, "Out of memory");
  } catch (...) {
    // Any other failure ends the member the same way, with no cause to name.
  }
  detail::ReportQuietly(report);
  // A report that failed before its box leaves the error pending; it belongs to no later box.
  host::ClearErr();
  return false;
}

// The member frame: body runs, and a failure shows the member's report.
template <typename Body>
bool RunMember(host::UserControl& control, Member member, Body&& body) noexcept {
  return RunGuarded(body, [&] { ReportMemberError(control, member); });
}

}  // namespace scrivet
