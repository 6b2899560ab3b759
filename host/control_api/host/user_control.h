// The platform's user-control class: a control specialises it and gets its surface (a retained
// image with a pen, a font description, colours, a border and a picture) and its container's
// services. The container delivers the surface's events through the virtual handlers.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/export.h"
#include "host/font.h"
#include "host/picture.h"
#include "host/property_bag.h"
#include "host/site.h"
#include "host/types.h"

namespace host {

class Surface;  // the platform's drawing surface behind a user control

class SCRIVET_PLATFORM_EXPORT UserControl {
 public:
  UserControl();
  virtual ~UserControl();
  UserControl(const UserControl&) = delete;
  UserControl& operator=(const UserControl&) = delete;

  // --- The surface ---------------------------------------------------------------------------
  // Erases all drawing to BackColor and the picture.
  void Cls();
  float CurrentX() const;
  void SetCurrentX(float twips);
  float CurrentY() const;
  void SetCurrentY(float twips);
  // Paints text at the pen in ForeColor with the font selected into hDC (the font description
  // when none is), then moves the pen past it on the same line. A CR LF pair moves the pen one
  // line down, to X = 0.
  void Print(std::u16string_view text);
  // The advance that Print of the text would make now, in twips.
  float TextWidth(std::u16string_view text) const;
  // The height of one line of text in the current font, in twips.
  float TextHeight(std::u16string_view text) const;
  FontDescription& Font();
  const FontDescription& Font() const;
  Hdc hDC() const;

  // The control's size in twips. Setting it resizes the surface and, when it changed, raises
  // the Resize handler.
  float Width() const;
  void SetWidth(float twips);
  float Height() const;
  void SetHeight(float twips);

  OleColor BackColor() const;
  // Colours above 0xFFFFFF raise kInvalidPropertyValue and leave the colour as it was.
  void SetBackColor(OleColor color);
  OleColor ForeColor() const;
  void SetForeColor(OleColor color);
  // 0 (none) or 1 (fixed single); any other value raises kInvalidPropertyValue.
  std::int16_t BorderStyle() const;
  void SetBorderStyle(std::int16_t style);
  // Shown behind all drawing from its top-left corner, one image pixel to a surface pixel.
  void SetPicture(const Picture& picture);
  const Picture& GetPicture() const;

  // --- The container -------------------------------------------------------------------------
  // Raises kObjectRequired while the control is not sited.
  std::u16string ExtenderName() const;
  void PropertyChanged(std::u16string_view key);
  void RaiseEvent(std::u16string_view event, std::span<const ByRef> args);

  Site* site() const { return site_; }

  // --- Surface events, delivered by the container --------------------------------------------
  virtual void UserControl_Click() {}
  virtual void UserControl_DblClick() {}
  virtual void UserControl_MouseDown(std::int16_t& /*button*/, std::int16_t& /*shift*/,
                                     float& /*x*/, float& /*y*/) {}
  virtual void UserControl_MouseUp(std::int16_t& /*button*/, std::int16_t& /*shift*/, float& /*x*/,
                                   float& /*y*/) {}
  virtual void UserControl_MouseMove(std::int16_t& /*button*/, std::int16_t& /*shift*/,
                                     float& /*x*/, float& /*y*/) {}
  virtual void UserControl_Resize() {}
  virtual void UserControl_ReadProperties(PropertyBag& /*bag*/) {}
  virtual void UserControl_WriteProperties(PropertyBag& /*bag*/) {}

 private:
  // Siting the control and reaching its surface are the container's and the programs' business,
  // never the control's: they go through the platform's ControlHosting (surface/control_hosting.h).
  friend class ControlHosting;
  void AttachSite(Site* site);

  std::unique_ptr<Surface> surface_;
  Site* site_ = nullptr;
};

}  // namespace host
