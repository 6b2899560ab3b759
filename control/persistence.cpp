// Saving and restoring the nine properties through the container's property bag. The two
// orders differ on purpose: restoring sets the surface's colours, border, picture and rotation
// before the caption is painted, then re-renders once per remaining property.
#include "host/picture.h"
#include "member_frame.h"
#include "property_values.h"
#include "scrivet.h"

namespace scrivet {
namespace {

constexpr std::int32_t kWhite = 16777215;

std::u16string ReadFailureText(Scrivet& control) {
  return u"Error reading properties in " + control.ExtenderName() + u". " + u"Aborting...";
}

}  // namespace

void Scrivet::UserControl_WriteProperties(host::PropertyBag& PropBag) {
  RunGuarded(
      [&] {
        using host::Variant;
        PropBag.WriteProperty(u"Caption", Variant(strCaption), Variant(std::u16string()));
        PropBag.WriteProperty(u"DrawX", Variant(intDrawX), Variant(std::int32_t{0}));
        PropBag.WriteProperty(u"DrawY", Variant(intDrawY), Variant(std::int32_t{0}));
        PropBag.WriteProperty(u"ForeColor",
                              Variant(static_cast<std::int32_t>(UserControl::ForeColor())),
                              Variant(std::int32_t{0}));
        PropBag.WriteProperty(u"BackColor",
                              Variant(static_cast<std::int32_t>(UserControl::BackColor())),
                              Variant(kWhite));
        PropBag.WriteProperty(u"Rotate", Variant(intRotate), Variant(std::int16_t{0}));
        PropBag.WriteProperty(u"BorderStyle", Variant(UserControl::BorderStyle()),
                              Variant(std::int16_t{0}));
        PropBag.WriteProperty(u"WrapText", Variant(bWrapText == host::kTrue), Variant(false));
        PropBag.WriteProperty(u"Picture", Variant(strPicture), Variant(std::u16string()));
      },
      [&] { ShowErrorBox(u"Error saving " + ExtenderName() + u" properties. Aborting..."); });
}

void Scrivet::UserControl_ReadProperties(host::PropertyBag& PropBag) {
  // A picture file that has gone must not cost the rest of the document: its path is kept so
  // that a re-save loses nothing, the other entries are restored, and the one read report
  // comes once the restore is done (ReadPropertiesSurvivesMissingPicture).
  bool picture_failed = false;
  const bool restored = RunGuarded(
      [&] {
        using host::Variant;
        SetForeColor(static_cast<host::OleColor>(
            ToLong(PropBag.ReadProperty(u"ForeColor", Variant(std::int32_t{0})))));
        SetBackColor(static_cast<host::OleColor>(
            ToLong(PropBag.ReadProperty(u"BackColor", Variant(kWhite)))));
        SetBorderStyle(ToInteger(PropBag.ReadProperty(u"BorderStyle", Variant(std::int16_t{0}))));
        strPicture = ToText(PropBag.ReadProperty(u"Picture", Variant(std::u16string())));
        // The picture is shown also for an empty path, which shows none.
        picture_failed = !RunGuarded([&] { SetPicture(host::LoadPicture(strPicture)); }, [] {});
        intRotate = ToInteger(PropBag.ReadProperty(u"Rotate", Variant(std::int16_t{0})));
        strCaption = ToText(PropBag.ReadProperty(u"Caption", Variant(std::u16string())));
        LetCaption(strCaption);
        intDrawX = ToLong(PropBag.ReadProperty(u"DrawX", Variant(std::int32_t{0})));
        LetDrawX(intDrawX);
        intDrawY = ToLong(PropBag.ReadProperty(u"DrawY", Variant(std::int32_t{0})));
        LetDrawY(intDrawY);
        bWrapText = host::ToFlag(ToBoolean(PropBag.ReadProperty(u"WrapText", Variant(false))));
        LetWrapText(bWrapText == host::kTrue);
      },
      [&] { ShowErrorBox(ReadFailureText(*this)); });
  if (restored && picture_failed) {
    detail::ReportQuietly([&] { ShowErrorBox(ReadFailureText(*this)); });
  }
}

}  // namespace scrivet
