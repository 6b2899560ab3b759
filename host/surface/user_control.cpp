/*
 * Passes a control's drawing, size, colour and picture calls to the Surface it owns, and its
 * property notices and events to the Site attached to it. The surface holds the drawing state, so
 * most methods only forward; the others also note printed text, tell the platform observer when
 * there is one, or run the control's resize handler. A site must be attached before the extender
 * name is read or a property change or event is raised.
 */
#include "host/user_control.h"

#include "host/errors.h"
#include "host/observer.h"
#include "surface/surface.h"

namespace host {
namespace {

Site& RequireSite(Site* site) {
  if (!site) throw PlatformError(ErrorNumber::kObjectRequired, "Object required");
  return *site;
}

}  // namespace

UserControl::UserControl() : surface_(std::make_unique<Surface>()) {}
UserControl::~UserControl() = default;

void UserControl::Cls() {
  // The observer hears of the clearing first, while the surface still holds the old drawing and
  // printed text.
  if (auto* observer = CurrentPlatformObserver()) observer->OnCls();
  surface_->Cls();
  surface_->NoteCleared();
}

float UserControl::CurrentX() const {
  return surface_->CurrentX();
}
void UserControl::SetCurrentX(float twips) {
  surface_->SetCurrentX(twips);
}
float UserControl::CurrentY() const {
  return surface_->CurrentY();
}
void UserControl::SetCurrentY(float twips) {
  surface_->SetCurrentY(twips);
}

void UserControl::Print(std::u16string_view text) {
  // The pen is read before printing because Surface::Print moves it; the observer gets both ends.
  // An empty text leaves the pen in place, so both ends are then equal.
  const float x = surface_->CurrentX();
  const float y = surface_->CurrentY();
  surface_->Print(text);
  surface_->NotePrinted(text);
  if (auto* observer = CurrentPlatformObserver()) {
    observer->OnPrint(text, x, y, surface_->CurrentX(), surface_->CurrentY());
  }
}

float UserControl::TextWidth(std::u16string_view text) const {
  return surface_->TextWidth(text);
}
float UserControl::TextHeight(std::u16string_view text) const {
  return surface_->TextHeight(text);
}

FontDescription& UserControl::Font() {
  return surface_->Font();
}
const FontDescription& UserControl::Font() const {
  return surface_->Font();
}
Hdc UserControl::hDC() const {
  return surface_->hdc();
}

float UserControl::Width() const {
  return surface_->Width();
}
void UserControl::SetWidth(float twips) {
  // The handler runs only when the size changed, once the surface has taken the new one; setting
  // the same width again from within it returns false and so does not recurse.
  if (surface_->SetWidth(twips)) UserControl_Resize();
}
float UserControl::Height() const {
  return surface_->Height();
}
void UserControl::SetHeight(float twips) {
  if (surface_->SetHeight(twips)) UserControl_Resize();
}

OleColor UserControl::BackColor() const {
  return surface_->BackColor();
}
void UserControl::SetBackColor(OleColor color) {
  surface_->SetBackColor(color);
}
OleColor UserControl::ForeColor() const {
  return surface_->ForeColor();
}
void UserControl::SetForeColor(OleColor color) {
  surface_->SetForeColor(color);
}
std::int16_t UserControl::BorderStyle() const {
  return surface_->BorderStyle();
}
void UserControl::SetBorderStyle(std::int16_t style) {
  surface_->SetBorderStyle(style);
}
void UserControl::SetPicture(const Picture& picture) {
  surface_->SetPicture(picture);
}
const Picture& UserControl::GetPicture() const {
  return surface_->GetPicture();
}

std::u16string UserControl::ExtenderName() const {
  return RequireSite(site_).ExtenderName();
}

void UserControl::PropertyChanged(std::u16string_view key) {
  // Told before the site is checked, so the observer hears of the change even when no site is
  // attached and the next line raises.
  if (auto* observer = CurrentPlatformObserver()) observer->OnPropertyChanged(key);
  RequireSite(site_).PropertyChanged(key);
}

void UserControl::RaiseEvent(std::u16string_view event, std::span<const ByRef> args) {
  if (auto* observer = CurrentPlatformObserver()) observer->OnRaiseEvent(event);
  RequireSite(site_).RaiseEvent(event, args);
}

void UserControl::AttachSite(Site* site) {
  site_ = site;
}

}  // namespace host
