// ApplyTag: one tag of the caption mark-up, applied between two runs of the render pass.
#include "host/errors.h"
#include "host/runtime.h"
#include "member_frame.h"
#include "render/tag_values.h"
#include "scrivet.h"

namespace scrivet {
namespace {

// A tag text the cuts of its form do not fit ends the pass as a bad argument would.
template <typename T>
T Require(std::optional<T> piece) {
  if (!piece) {
    throw host::PlatformError(host::ErrorNumber::kInvalidProcedureCall,
                              "Invalid procedure call or argument");
  }
  return *piece;
}

}  // namespace

Scrivet::TagOutcome Scrivet::ApplyTag(const std::u16string& strTag) {
  using render::TagKind;
  const TagKind kind = render::ClassifyTag(strTag);
  switch (kind) {
    case TagKind::kItalicOn:
    case TagKind::kItalicOff:
      Font().SetItalic(kind == TagKind::kItalicOn);
      return TagOutcome::kGoOn;
    case TagKind::kUnderlineOn:
    case TagKind::kUnderlineOff:
      Font().SetUnderline(kind == TagKind::kUnderlineOn);
      return TagOutcome::kGoOn;
    case TagKind::kStrikeOn:
    case TagKind::kStrikeOff:
      Font().SetStrikethrough(kind == TagKind::kStrikeOn);
      return TagOutcome::kGoOn;
    case TagKind::kFace:
      Font().SetName(std::u16string(Require(render::TagValue(strTag))));
      return TagOutcome::kGoOn;
    case TagKind::kSize:
      Font().SetSize(host::CInt(Require(render::TagValue(strTag))));
      return TagOutcome::kGoOn;
    case TagKind::kPenX:
      SetCurrentX(static_cast<float>(host::CLng(Require(render::TagValue(strTag)))));
      // The base of the rotated advance is the pen X as the surface holds it, not the text.
      intLineStartX = host::CLng(static_cast<double>(CurrentX()));
      return TagOutcome::kGoOn;
    case TagKind::kPenY:
      SetCurrentY(static_cast<float>(host::CLng(Require(render::TagValue(strTag)))));
      return TagOutcome::kGoOn;
    case TagKind::kColour:
      ApplyColourTag(strTag);
      return TagOutcome::kGoOn;
    case TagKind::kWeight: {
      const std::int16_t weight = host::CInt(Require(render::TagValue(strTag)));
      if (weight < 1 || weight > 9) {
        ShowMarkupMessage(u"Invalid weight value in ", u".Caption");
        return TagOutcome::kEndPass;
      }
      intWeight = static_cast<std::int16_t>(weight * 100);
      return TagOutcome::kGoOn;
    }
    case TagKind::kRotate:
      intRotate = host::CInt(Require(render::TagValue(strTag)));
      return TagOutcome::kGoOn;
    case TagKind::kUnknown:
      break;
  }
  std::u16string tail = u".Caption: <";
  tail += strTag;
  tail += u'>';
  ShowMarkupMessage(u"Unknown Tag in ", tail);
  return TagOutcome::kGoOn;
}

void Scrivet::ApplyColourTag(std::u16string_view strTag) {
  // The colour goes through the control's own ForeColor, so it is reported and saved like a
  // host's. bColorTag, set just before, makes that write skip its re-render: a render started
  // here would run inside this one (ControlTest.ColourTagBecomesForeColorWithoutASecondPass).
  switch (render::ClassifyColour(strTag)) {
    case render::ColourForm::kRgb: {
      const render::RgbText rgb = Require(render::SplitRgb(strTag));
      const std::uint8_t red = host::CByte(rgb.red);
      const std::uint8_t green = host::CByte(rgb.green);
      const std::uint8_t blue = host::CByte(rgb.blue);
      bColorTag = host::kTrue;
      LetForeColor(host::RGB(red, green, blue));
      return;
    }
    case render::ColourForm::kQbColor: {
      const std::u16string_view index = Require(render::QbColorIndexText(strTag));
      bColorTag = host::kTrue;
      LetForeColor(host::QBColor(host::CInt(index)));
      return;
    }
    case render::ColourForm::kNumber: {
      bColorTag = host::kTrue;
      const std::int32_t colour = host::CLng(Require(render::TagValue(strTag)));
      LetForeColor(static_cast<host::OleColor>(colour));
      return;
    }
  }
}

}  // namespace scrivet
