#include "member_frame.h"

#include <array>
#include <utility>

#include "host/runtime.h"

namespace scrivet {
namespace {

// The suffix table. Event suffixes begin with an underscore, property suffixes with a full stop;
// BackColor and ForeColor keep the lower-case c of their historical reports.
constexpr std::array<std::pair<Member, std::u16string_view>, std::size_t(Member::kCount)> kSuffixes{
    {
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

// Every entry sits at its member's place and carries a suffix: a member added to the enumeration
// without its entry leaves an empty one at the end, and the build stops here.
constexpr bool EveryMemberHasItsSuffix() {
  for (std::size_t i = 0; i < kSuffixes.size(); ++i) {
    if (kSuffixes[i].first != Member(i) || kSuffixes[i].second.empty()) return false;
  }
  return true;
}
static_assert(EveryMemberHasItsSuffix());

}  // namespace

std::u16string_view Suffix(Member member) {
  return kSuffixes[std::size_t(member)].second;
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
