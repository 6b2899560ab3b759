// Scrivet: a control that paints a caption written in a small inline mark-up, run by run, each
// run in its own font, weight, style, colour, rotation and pen position.
#pragma once

#include <cstdint>
#include <string>

#include "host/property_bag.h"
#include "host/types.h"
#include "host/user_control.h"

namespace scrivet {

// The border styles of the BorderStyle property.
enum BordStyle : std::int32_t {
  None = 0,
  Fixed_Single = 1,
};

class Scrivet : public host::UserControl {
 public:
  Scrivet() = default;

  // The nine properties of the dispatch interface, in its order. No member lets an error reach
  // its caller: every failure is reported inside, with the member's own message.
  std::u16string Caption();
  void LetCaption(const std::u16string& strNewValue);
  std::int32_t DrawX();
  void LetDrawX(std::int32_t intNewValue);
  std::int32_t DrawY();
  void LetDrawY(std::int32_t intNewValue);
  host::OleColor BackColor();
  void LetBackColor(host::OleColor vNewValue);
  host::OleColor ForeColor();
  void LetForeColor(host::OleColor vNewValue);
  std::int16_t Rotate();
  void LetRotate(std::int16_t intNewValue);
  std::int32_t BorderStyle();
  void LetBorderStyle(std::int32_t vNewValue);
  bool WrapText();
  void LetWrapText(bool bNewValue);
  std::u16string Picture();
  void LetPicture(const std::u16string& strNewValue);

  // Surface events.
  void UserControl_Click() override;
  void UserControl_DblClick() override;
  void UserControl_MouseDown(std::int16_t& Button, std::int16_t& Shift, float& X,
                             float& Y) override;
  void UserControl_MouseUp(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y) override;
  void UserControl_MouseMove(std::int16_t& Button, std::int16_t& Shift, float& X,
                             float& Y) override;
  void UserControl_Resize() override;
  void UserControl_ReadProperties(host::PropertyBag& PropBag) override;
  void UserControl_WriteProperties(host::PropertyBag& PropBag) override;

 private:
  // What ApplyTag tells the render pass.
  enum class TagOutcome { kGoOn, kEndPass };

  // Caption Let without its frame: store, report, clear and paint run by run, scanning a copy
  // of the caption kept in `caption`.
  void RenderPass(const std::u16string& strNewValue, std::u16string& caption);
  // Makes the font object for the next run from the font description, intWeight and intRotate.
  host::Hfont CreateRunFont();
  // Prints one run at the pen, or hands it to PrintWrapped when wrapping is on.
  void OutputRun(std::u16string_view strRun);
  // Moves the pen along the rotated baseline past the run just painted.
  void AdvancePen(std::u16string_view strRun);
  // Carries out one upper-cased tag; a failure it does not report itself is thrown to the pass.
  TagOutcome ApplyTag(const std::u16string& strTag);
  void ApplyColourTag(std::u16string_view strTag);
  // Prints a run word by word, breaking lines at the right edge. Reports its own failures.
  void PrintWrapped(std::u16string_view strText);
  void BreakLineUnlessFits(std::u16string_view strText);
  // Assigns the stored caption to the control's own Caption property.
  void ReRender();
  // A mark-up message: the text, then the instance's name, then the tail.
  void ShowMarkupMessage(std::u16string_view strHead, std::u16string_view strTail);

  // The member variables, in their declared order; each starts at zero, false or empty.
  std::u16string strCaption;
  std::int32_t intDrawX = 0;
  std::int32_t intDrawY = 0;
  host::Flag bColorTag = host::kFalse;
  std::int16_t intRotate = 0;
  host::Flag bWrapText = host::kFalse;
  std::int16_t intWeight = 0;
  std::u16string strEscapedRun;
  host::Flag bEscapedAdvance = host::kFalse;
  std::int32_t intLineStartX = 0;
  std::u16string strPicture;
  host::Flag bWrapRequested = host::kFalse;

  // Not one of the control's members: the last two turns AdvancePen moved the pen by, in tenths
  // of a degree, with their cosines and sines, the latest first, kept because a caption turns
  // run after run by one angle, and often comes back to the one before (a rotated credit line
  // before the turning sample line).
  struct Turn {
    std::int16_t tenths;
    double cos;
    double sin;
  };
  Turn turns_[2] = {{0, 1, 0}, {0, 1, 0}};
  // Not a member either: the font name as the last run font was made with it, and its UTF-8
  // bytes, kept because every run font of a caption but those after a face tag has the same.
  struct FaceBytes {
    std::u16string name;
    std::string utf8;
  };
  FaceBytes face_;
  // Nor this: the tag being applied, upper-cased, kept so that one string's storage serves every
  // tag of every pass. ApplyTag reads it before anything it calls can start another pass.
  std::u16string tag_;
};

}  // namespace scrivet
