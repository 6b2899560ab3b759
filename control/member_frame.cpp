#include "member_frame.h"

#include <array>
#include <utility>

#include "host/runtime.h"
#include "property_table.h"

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

constexpr char16_t Lower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The properties' entries follow the events' in the order of the property table, each naming
// its property (in any case) between "." and ". Aborting...".
constexpr bool PropertyEntriesFollowTheTable() {
  constexpr std::u16string_view kTail = u". Aborting...";
  if (std::size_t(Member::kCount) - std::size_t(Member::kCaption) != kPropertyCount) return false;
  for (std::size_t i = 0; i < kPropertyCount; ++i) {
    const std::u16string_view suffix = kSuffixes[std::size_t(Member::kCaption) + i].second;
    const std::u16string_view name = kPropertyNames[i];
    if (suffix.size() != 1 + name.size() + kTail.size() || suffix[0] != u'.' ||
        !suffix.ends_with(kTail)) {
      return false;
    }
    for (std::size_t c = 0; c < name.size(); ++c) {
      if (Lower(suffix[1 + c]) != Lower(name[c])) return false;
    }
  }
  return true;
}
static_assert(PropertyEntriesFollowTheTable());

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
