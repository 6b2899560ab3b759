#include "member_frame.h"

#include <array>
#include <utility>

#include "host/runtime.h"

namespace scrivet {
namespace {

// The suffix table. Event suffixes begin with an underscore, property suffixes with a full stop;
// BackColor and ForeColor keep the lower-case c of their historical reports.
constexpr std::array<std::pair<Member, std::u16string_view>, 14> kSuffixes{{
    {Member::kClick, u"_Click. Aborting..."},
    {Member::kDblClick, u"_DblClick. Aborting..."},
    {Member::kMouseDown, u"_MouseDown. Aborting..."},
    {Member::kMouseMove, u"_MouseMove. Aborting..."},
    {Member::kMouseUp, u"_MouseUp. Aborting..."},
    {Member::kCaption, u".Caption. Aborting..."},
    {Member::kDrawX, u".DrawX. Aborting..."},
    {Member::kDrawY, u".DrawY. Aborting..."},
    {Member::kBackColor, u".Backcolor. Aborting..."},
    {Member::kForeColor, u".Forecolor. Aborting..."},
    {Member::kRotate, u".Rotate. Aborting..."},
    {Member::kBorderStyle, u".BorderStyle. Aborting..."},
    {Member::kWrapText, u".WrapText. Aborting..."},
    {Member::kPicture, u".Picture. Aborting..."},
}};

}  // namespace

std::u16string_view Suffix(Member member) {
  for (const auto& [entry, suffix] : kSuffixes) {
    if (entry == member) return suffix;
  }
  return {};
}

void ShowErrorBox(std::u16string_view text) {
  host::MsgBox(text, host::kMsgBoxCritical, u"Error");
}

void ReportMemberError(host::UserControl& control, Member member) {
  std::u16string text = u"Error in ";
  text += control.ExtenderName();
  text += Suffix(member);
  ShowErrorBox(text);
}

}  // namespace scrivet
