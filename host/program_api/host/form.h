// Host documents: a window's design settings and each placed control's stored properties, in
// the platform's human-readable form format (JSON, read and written with Qt's parser).
//
// A form file looks like this; every key but "format" may be left out:
//
//   {
//     "format": "scrivet-form", "version": 1,
//     "name": "Form1", "caption": "My window", "clientWidth": 4785, "clientHeight": 3570,
//     "controls": [
//       { "name": "Scrivet1", "progid": "Scrivet_Control_Demo.Scrivet",
//         "left": 0, "top": 0, "width": 4800, "height": 3600,
//         "properties": [ { "key": "_extentx", "type": "i4", "value": 8467 },
//                         { "key": "Caption", "type": "string", "value": "Hello" } ] } ],
//     "timers": [ { "name": "Timer1", "interval": 150, "enabled": true } ]
//   }
//
// Positions and sizes are twips; "_extentx" and "_extenty" are the platform's own entries, the
// control's extent in HIMETRIC. A property's "type" is one of "empty", "bool", "i2", "i4",
// "single", "double" and "string"; without one, the JSON value decides (true/false, a whole
// number as i4, any other number as double, text as string, null as empty). A value that does
// not fit its type is handed to the control as the JSON value it is, so that the control's own
// conversion refuses it and the control reports that itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/export.h"
#include "host/property_bag.h"
#include "host/variant.h"

namespace host {

class Container;
class PlacedControl;

// Whether a bag stores nothing for value, given default_value, compared as the classic runtime
// compares two variants: numbers (booleans count as -1 and 0) by value, whatever their types;
// text by exact, case-sensitive comparison; Empty as 0 beside a number and as "" beside text;
// a number never equals a text, even "0" and 0.
SCRIVET_PLATFORM_EXPORT bool VariantEquals(const Variant& value, const Variant& default_value);

// A property bag held in memory; entries keep the order of their first writing.
class SCRIVET_PLATFORM_EXPORT StoredPropertyBag : public PropertyBag {
 public:
  struct Entry {
    std::u16string key;
    Variant value;
  };

  // Keys compare case-insensitively, as the control's names do.
  Variant ReadProperty(std::u16string_view key, const Variant& default_value) override;
  void WriteProperty(std::u16string_view key, const Variant& value,
                     const Variant& default_value) override;

  // Stores the value whatever it is (the platform's own entries, a document being read).
  void Set(std::u16string_view key, const Variant& value);
  // Removes the entry, if there is one.
  void Remove(std::u16string_view key);
  const Variant* Find(std::u16string_view key) const;
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// The design settings of one placed control.
struct ControlDesign {
  std::u16string name;
  std::u16string progid;
  float left = 0;  // twips
  float top = 0;
  float width = 0;  // 0: from the "_extentx" entry, else the control's own size
  float height = 0;
  StoredPropertyBag properties;
};

struct TimerDesign {
  std::u16string name;
  std::int32_t interval = 0;  // milliseconds, 0 to 65535; 0 never fires
  bool enabled = true;
};

// The design settings of one window.
struct FormDesign {
  std::u16string name = u"Form1";
  std::u16string caption = u"Form1";
  float client_width = 4800;  // twips
  float client_height = 3600;
  std::vector<ControlDesign> controls;
  std::vector<TimerDesign> timers;
};

// Reads a form file. A missing file raises kFileNotFound "File not found: '<path>'"; an
// unreadable one kPermissionDenied; a file that is not a form document (not JSON, cut off,
// keys of the wrong type) kInvalidFileFormat, with the file, the reason and, for JSON errors,
// the line and column.
SCRIVET_PLATFORM_EXPORT FormDesign ReadFormFile(const std::string& path);
// The same for text already in memory; source names it in error messages.
SCRIVET_PLATFORM_EXPORT FormDesign ParseFormText(std::string_view text, const std::string& source);
// Writes the form file (all or nothing, only over a regular file). Raises kPermissionDenied with
// the system's reason when it cannot be written.
SCRIVET_PLATFORM_EXPORT void WriteFormFile(const FormDesign& form, const std::string& path);
SCRIVET_PLATFORM_EXPORT std::string FormText(const FormDesign& form);

// The design settings of a placed control: its extender's name, position and size, the
// platform's extent entries, then whatever the control's write handler stores in its bag.
SCRIVET_PLATFORM_EXPORT ControlDesign SaveControl(PlacedControl& placed,
                                                  std::u16string_view progid = {});
// Hands the stored properties to the control's read handler.
SCRIVET_PLATFORM_EXPORT void RestoreControl(PlacedControl& placed, const ControlDesign& design);

// Saves every placed control of the container (its write handler fills its property bag) to
// path. Raises PlatformError when the file cannot be written.
SCRIVET_PLATFORM_EXPORT void SaveControls(Container& container, const std::string& path);
// Restores the stored properties of the placed controls named in the document at path (each
// control's read handler reads its bag). Raises PlatformError when the file cannot be read or
// parsed, or when it holds none of the container's controls.
SCRIVET_PLATFORM_EXPORT void LoadControls(Container& container, const std::string& path);
// The same for a document already read; source names it in error messages.
SCRIVET_PLATFORM_EXPORT void LoadControls(Container& container, const FormDesign& form,
                                          const std::string& source);

}  // namespace host
