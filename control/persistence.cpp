// Saving and restoring the nine properties through the container's property bag. The two
// orders differ on purpose: restoring sets the surface's colours, border, picture and rotation
// before the caption is painted, then re-renders once per remaining property.
#include <optional>

#include "host/picture.h"
#include "host/runtime.h"
#include "member_frame.h"
#include "property_table.h"
#include "property_values.h"
#include "scrivet.h"

namespace scrivet {
namespace {

std::u16string ReadFailureText(Scrivet& control) {
  return u"Error reading properties in " + control.ExtenderName() + u". " + u"Aborting...";
}

}  // namespace

void Scrivet::UserControl_WriteProperties(host::PropertyBag& PropBag) {
  using host::Variant;
  // Each key and stored default comes from the table of properties; the values come straight
  // from the members and the surface, in the order of writing.
  const auto write = [&](Property property, const Variant& value) {
    const host::MemberDescription& row = Row(property);
    PropBag.WriteProperty(row.name, value, row.default_value);
  };
  RunGuarded(
      [&] {
        write(Property::kCaption, strCaption);
        write(Property::kDrawX, intDrawX);
        write(Property::kDrawY, intDrawY);
        write(Property::kForeColor, static_cast<std::int32_t>(UserControl::ForeColor()));
        write(Property::kBackColor, static_cast<std::int32_t>(UserControl::BackColor()));
        write(Property::kRotate, intRotate);
        write(Property::kBorderStyle, UserControl::BorderStyle());
        write(Property::kWrapText, bWrapText == host::kTrue);
        write(Property::kPicture, strPicture);
      },
      [&] { ShowErrorBox(u"Error saving " + ExtenderName() + u" properties. Aborting..."); });
}

void Scrivet::UserControl_ReadProperties(host::PropertyBag& PropBag) {
  // A picture file that has gone must not cost the rest of the document: its path is kept so
  // that a re-save loses nothing, the other entries are restored, and the one read report
  // comes once the restore is done (ControlTest.ReadPropertiesSurvivesMissingPicture).
  bool picture_failed = false;
  // The picture's error, kept for the report that comes after the rest is restored.
  std::optional<host::ErrObject> picture_error;
  const auto read = [&](Property property) {
    const host::MemberDescription& row = Row(property);
    return PropBag.ReadProperty(row.name, row.default_value);
  };
  // The order of reading, which is not the order of writing: the surface's colours, border and
  // picture and the rotation are in place before the caption is painted.
  const bool restored = RunGuarded(
      [&] {
        SetForeColor(static_cast<host::OleColor>(ToLong(read(Property::kForeColor))));
        SetBackColor(static_cast<host::OleColor>(ToLong(read(Property::kBackColor))));
        SetBorderStyle(ToInteger(read(Property::kBorderStyle)));
        strPicture = ToText(read(Property::kPicture));
        // The picture is shown also for an empty path, which shows none.
        picture_failed = !RunGuarded([&] { SetPicture(host::LoadPicture(strPicture)); },
                                     [&] {
                                       if (const host::ErrObject* error = host::Err())
                                         picture_error = *error;
                                     });
        intRotate = ToInteger(read(Property::kRotate));
        strCaption = ToText(read(Property::kCaption));
        LetCaption(strCaption);
        intDrawX = ToLong(read(Property::kDrawX));
        LetDrawX(intDrawX);
        intDrawY = ToLong(read(Property::kDrawY));
        LetDrawY(intDrawY);
        bWrapText = host::ToFlag(ToBoolean(read(Property::kWrapText)));
        LetWrapText(bWrapText == host::kTrue);
      },
      [&] { ShowErrorBox(ReadFailureText(*this)); });
  if (restored && picture_failed) {
    detail::ReportQuietly([&] {
      if (picture_error) host::SetErr(*picture_error);
      ShowErrorBox(ReadFailureText(*this));
    });
  }
}

}  // namespace scrivet
