// The surface's font description: what the next print would use when no font object is
// selected, and what a control reads to make its own font objects. Reads back as last set.
#pragma once

#include <string>

#include "host/export.h"

namespace host {

class SCRIVET_PLATFORM_EXPORT FontDescription {
 public:
  // The largest size the description accepts, in points; sizes of 0 or below, or above this,
  // raise kInvalidPropertyValue.
  static constexpr double kMaxSize = 2160.0;

  const std::u16string& Name() const { return name_; }
  void SetName(std::u16string name) { name_ = std::move(name); }
  double Size() const { return size_; }
  void SetSize(double points);
  bool Bold() const { return bold_; }
  void SetBold(bool on) { bold_ = on; }
  bool Italic() const { return italic_; }
  void SetItalic(bool on) { italic_ = on; }
  bool Underline() const { return underline_; }
  void SetUnderline(bool on) { underline_ = on; }
  bool Strikethrough() const { return strikethrough_; }
  void SetStrikethrough(bool on) { strikethrough_ = on; }

 private:
  std::u16string name_ = u"MS Sans Serif";
  double size_ = 8.25;
  bool bold_ = false;
  bool italic_ = false;
  bool underline_ = false;
  bool strikethrough_ = false;
};

}  // namespace host
