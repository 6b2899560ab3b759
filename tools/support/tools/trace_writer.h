// A record of every call a control makes on the platform, one JSON object a line:
//   {"op":"PropertyChanged","key":K}   {"op":"Cls"}
//   {"op":"CreateFontA","args":[the 14 arguments in order],"font":H}
//   {"op":"SelectObject","font":H}     {"op":"DeleteObject","font":H}
//   {"op":"Print","text":T,"x":X,"x_after":X2,"y":Y,"y_after":Y2}  (the pen in twips)
//   {"op":"Error","at":C,"description":D,"number":N}  (what lies behind the next MsgBox: the
//       character of the caption its message comes from, the platform error; each when known)
//   {"op":"MsgBox","buttons":16,"text":T,"title":"Error"}
//   {"op":"RaiseEvent","event":E}
// "op" comes first so that a line reads as a call; the other keys follow in sorted order.
#pragma once

#include <string>
#include <string_view>

#include "host/observer.h"

namespace tools {

class TraceWriter final : public host::PlatformObserver {
 public:
  // Appends each line to out, which the caller writes where it goes once the run is over.
  explicit TraceWriter(std::string& out) : out_(out) {}

  void OnPropertyChanged(std::u16string_view key) override;
  void OnCls() override;
  void OnCreateFont(const host::CreateFontArgs& args, host::Hfont font) override;
  void OnSelectObject(host::Hdc dc, host::Hgdiobj object) override;
  void OnDeleteObject(host::Hgdiobj object) override;
  void OnPrint(std::u16string_view text, float x, float y, float x_after, float y_after) override;
  void OnError(const host::ErrObject* cause, std::size_t at) override;
  void OnMsgBox(std::u16string_view text, int buttons, std::u16string_view title) override;
  void OnRaiseEvent(std::u16string_view event) override;

 private:
  std::string& out_;
};

}  // namespace tools
