// Saving and restoring the properties of the table through the container's property bag. The
// two orders differ on purpose: restoring sets the surface's colours, border, picture and
// rotation before the caption is painted, then re-renders once per remaining property.
#include <array>
#include <optional>

#include "host/picture.h"
#include "host/runtime.h"
#include "member_frame.h"
#include "property_table.h"
#include "property_values.h"
#include "scrivet.h"

namespace scrivet {
namespace {

// The order of writing: the order of the interface, but for the two colours.
constexpr std::array<Property, kPropertyCount> kWritingOrder{
    Property::kCaption,     Property::kDrawX,     Property::kDrawY,
    Property::kForeColor,   Property::kBackColor, Property::kRotate,
    Property::kBorderStyle, Property::kWrapText,  Property::kPicture};
// The order of reading: the surface's colours, border and picture and the rotation are in place
// before the caption is painted; then the pen and the wrap rule re-render once each.
constexpr std::array<Property, kPropertyCount> kReadingOrder{
    Property::kForeColor, Property::kBackColor, Property::kBorderStyle,
    Property::kPicture,   Property::kRotate,    Property::kCaption,
    Property::kDrawX,     Property::kDrawY,     Property::kWrapText};
static_assert(IsEveryPropertyOnce(kWritingOrder) && IsEveryPropertyOnce(kReadingOrder),
              "each order stores every property of the table once");

std::u16string ReadFailureText(Scrivet& control) {
  return u"Error reading properties in " + control.ExtenderName() + u". " + u"Aborting...";
}

}  // namespace

void Scrivet::UserControl_WriteProperties(host::PropertyBag& PropBag) {
  using host::Variant;
  // Each key and stored default comes from the table of properties; the values come straight
  // from the members and the surface.
  const auto value = [&](Property property) -> Variant {
    switch (property) {
      case Property::kCaption:
        return strCaption;
      case Property::kDrawX:
        return intDrawX;
      case Property::kDrawY:
        return intDrawY;
      case Property::kBackColor:
        return static_cast<std::int32_t>(UserControl::BackColor());
      case Property::kForeColor:
        return static_cast<std::int32_t>(UserControl::ForeColor());
      case Property::kRotate:
        return intRotate;
      case Property::kBorderStyle:
        return UserControl::BorderStyle();
      case Property::kWrapText:
        return bWrapText == host::kTrue;
      case Property::kPicture:
        return strPicture;
    }
    return {};
  };
  RunGuarded(
      [&] {
        for (Property property : kWritingOrder) {
          const host::MemberDescription& row = Row(property);
          PropBag.WriteProperty(row.name, value(property), row.default_value);
        }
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
  const auto restore = [&](Property property, const host::Variant& stored) {
    switch (property) {
      case Property::kForeColor:
        SetForeColor(static_cast<host::OleColor>(ToLong(stored)));
        break;
      case Property::kBackColor:
        SetBackColor(static_cast<host::OleColor>(ToLong(stored)));
        break;
      case Property::kBorderStyle:
        SetBorderStyle(ToInteger(stored));
        break;
      case Property::kPicture:
        strPicture = ToText(stored);
        // The picture is shown also for an empty path, which shows none.
        picture_failed = !RunGuarded([&] { SetPicture(host::LoadPicture(strPicture)); },
                                     [&] {
                                       if (const host::ErrObject* error = host::Err())
                                         picture_error = *error;
                                     });
        break;
      case Property::kRotate:
        intRotate = ToInteger(stored);
        break;
      case Property::kCaption:
        strCaption = ToText(stored);
        LetCaption(strCaption);
        break;
      case Property::kDrawX:
        intDrawX = ToLong(stored);
        LetDrawX(intDrawX);
        break;
      case Property::kDrawY:
        intDrawY = ToLong(stored);
        LetDrawY(intDrawY);
        break;
      case Property::kWrapText:
        bWrapText = host::ToFlag(ToBoolean(stored));
        LetWrapText(bWrapText == host::kTrue);
        break;
    }
  };
  const bool restored = RunGuarded(
      [&] {
        for (Property property : kReadingOrder) {
          const host::MemberDescription& row = Row(property);
          restore(property, PropBag.ReadProperty(row.name, row.default_value));
        }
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
