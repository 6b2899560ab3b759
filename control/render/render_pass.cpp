// The render pass: Caption Let. One loop, one iteration per tag: make the run font, output the
// run before the tag, find the closing bracket, apply the tag, advance the pen, release the font.
#include <cfloat>
#include <cmath>
#include <utility>

#include "host/errors.h"
#include "host/gdi.h"
#include "host/runtime.h"
#include "member_frame.h"
#include "render/caption_scan.h"
#include "render/run_font.h"
#include "render/utf8.h"
#include "scrivet.h"

namespace scrivet {
namespace {

// Degrees to radians as the pen advance has always computed it; the last digits differ from
// pi / 180, and the pen lands where they put it.
constexpr double kRadiansPerDegree = 0.017453292519944444;

// A double stored into a single-precision pen coordinate; out of range is an overflow, as the
// store into a single would be.
float ToSingle(double value) {
  if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
    throw host::PlatformError(host::ErrorNumber::kOverflow, "Overflow");
  }
  return static_cast<float>(value);
}

}  // namespace

void Scrivet::LetCaption(const std::u16string& strNewValue) {
  // The pass scans a copy of the caption that lives here, beyond the pass: the report of a tag
  // that failed comes after the pass has unwound, and still shows where the tag stands. A pass
  // started inside another (a host's handler of a change report) gives its caller's place back.
  const host::CaptionPlace caller = host::CurrentCaptionPlace();
  std::u16string scanned;
  RunMember(*this, Member::kCaption, [&] { RenderPass(strNewValue, scanned); });
  host::SetCaptionPlace(caller);
  // A colour tag whose colour never reached ForeColor would leave the guard set, and the host's
  // next ForeColor write would then skip its re-render. The pass is over: no colour tag of it
  // can still be on its way (ControlTest.RenderPassClearsColourTagGuard).
  bColorTag = host::kFalse;
}

std::u16string Scrivet::Caption() {
  std::u16string result;
  RunMember(*this, Member::kCaption, [&] { result = strCaption; });
  return result;
}

void Scrivet::ReRender() {
  LetCaption(strCaption);
}

void Scrivet::RenderPass(const std::u16string& strNewValue, std::u16string& caption) {
  strCaption = strNewValue;
  PropertyChanged(u"Caption");
  Cls();
  if (strCaption.empty()) return;

  host::FontDescription& font = Font();
  font.SetName(u"Arial");
  font.SetBold(false);
  intWeight = 400;
  font.SetItalic(false);
  font.SetStrikethrough(false);
  font.SetUnderline(false);
  font.SetSize(10);
  SetCurrentX(static_cast<float>(intDrawX));
  SetCurrentY(static_cast<float>(intDrawY));
  bEscapedAdvance = host::kFalse;

  // The pass reads its own copy: a host handler of a change report may assign Caption again,
  // and the scan must not see the text change under it.
  caption = strCaption;
  std::size_t opener = render::FindFrom(caption, u'<', 1);
  if (opener == 0) {
    // No tag: backslashes and ">" are plain text, and the whole caption is one run.
    render::RunFont run_font(*this, CreateRunFont());
    OutputRun(caption);
    return;
  }

  std::size_t start = 1;
  intLineStartX = intDrawX;
  for (;;) {
    render::RunFont run_font(*this, CreateRunFont());
    if (opener == 0) {
      // The final run is output even when empty, and is never escaped or advanced.
      OutputRun(render::Mid(caption, start, caption.size()));
      return;
    }

    // A view of the pass's own copy of the caption, which nothing changes while the pass runs.
    std::u16string_view run;
    if (opener > start) {
      const render::RunCut cut = render::CutRun(caption, start, opener);
      if (cut.escape == render::EscapeCase::kEscapedOpener) {
        bEscapedAdvance = host::kTrue;
        strEscapedRun.assign(cut.text);
        strEscapedRun += cut.rest;
        OutputRun(strEscapedRun);
        // An escaped "<" with no "<" after it: that run was the caption's last.
        if (cut.tag_opener == 0) return;
      } else {
        run = cut.text;
        OutputRun(run);
      }
      opener = cut.tag_opener;
    }

    // From its "<" to the pen advance after it, whatever a box says comes from this tag.
    host::SetCaptionPlace({caption, opener});
    const std::size_t close = render::FindFrom(caption, u'>', opener + 1);
    if (close == 0) {
      ShowMarkupMessage(u"Missing '>' in ", u".Caption");
      return;
    }
    host::UCaseInto(render::Mid(caption, opener + 1, close - 1), tag_);
    if (ApplyTag(tag_) == TagOutcome::kEndPass) return;

    // The advance comes after the tag, so a rotation tag turns the run before it and an X or Y
    // tag moves the base the run is advanced from
    // (ControlTest.XTagMovesTheBaseOfTheRotatedAdvance).
    if (intRotate != 0) AdvancePen(bEscapedAdvance == host::kTrue ? strEscapedRun : run);
    bEscapedAdvance = host::kFalse;
    host::SetCaptionPlace({});

    start = close + 1;
    opener = render::FindFrom(caption, u'<', close + 1);
  }
}

host::Hfont Scrivet::CreateRunFont() {
  const host::FontDescription& font = Font();
  const std::int32_t points = host::CInt(font.Size());
  const int dpi = host::GetDeviceCaps(hDC(), host::LOGPIXELSY);
  // Negative: the height of the characters, not of the cell, in device pixels.
  const std::int32_t font_height = -host::MulDiv(points, dpi, 72);
  const std::int32_t italic = host::ToFlag(font.Italic());
  const std::int32_t underline = host::ToFlag(font.Underline());
  const std::int32_t strike_out = host::ToFlag(font.Strikethrough());
  if (!host::SameText(font.Name(), face_.name)) {
    face_ = FaceBytes{font.Name(), render::Utf8FromUtf16(font.Name())};
  }
  constexpr std::int32_t kDefaultCharset = 1;
  constexpr std::int32_t kOutTtOnlyPrecis = 7;
  constexpr std::int32_t kClipLhAngles = 16;
  constexpr std::int32_t kProofQuality = 2;
  constexpr std::int32_t kDefaultPitchAnyFamily = 0;
  return host::CreateFontA(font_height, 0, intRotate, 0, intWeight, italic, underline, strike_out,
                           kDefaultCharset, kOutTtOnlyPrecis, kClipLhAngles, kProofQuality,
                           kDefaultPitchAnyFamily, face_.utf8.c_str());
}

void Scrivet::OutputRun(std::u16string_view strRun) {
  if (bWrapText == host::kTrue) {
    PrintWrapped(strRun);
  } else {
    Print(strRun);
  }
}

void Scrivet::AdvancePen(std::u16string_view strRun) {
  // A caption turns run after run by the same angle: its cosine and sine are worked out once.
  if (intRotate != turns_[0].tenths) {
    if (intRotate == turns_[1].tenths) {
      std::swap(turns_[0], turns_[1]);
    } else {
      const double angle = intRotate / 10.0 * kRadiansPerDegree;
      turns_[1] = turns_[0];
      turns_[0] = Turn{intRotate, std::cos(angle), std::sin(angle)};
    }
  }
  const Turn& turn = turns_[0];
  const double width = TextWidth(strRun);
  SetCurrentX(ToSingle(width * turn.cos + intLineStartX));
  SetCurrentY(ToSingle(CurrentY() - width * turn.sin));
  intLineStartX = host::CLng(static_cast<double>(CurrentX()));
}

void Scrivet::ShowMarkupMessage(std::u16string_view strHead, std::u16string_view strTail) {
  std::u16string text(strHead);
  text += ExtenderName();
  text += strTail;
  ShowErrorBox(text);
}

}  // namespace scrivet
