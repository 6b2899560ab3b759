// Placed controls and their container; saving a placed control's design settings and restoring
// them through its property bag.
#include "host/container.h"

#include <algorithm>

#include "common/qt_text.h"
#include "common/units.h"
#include "host/component.h"
#include "host/errors.h"
#include "host/form.h"
#include "host/runtime.h"
#include "surface/control_hosting.h"

namespace host {

PlacedControl::PlacedControl(std::u16string name, UserControl& control,
                             std::unique_ptr<ControlInstance> owned)
    : name_(std::move(name)), control_(control), owned_(std::move(owned)) {}

PlacedControl::~PlacedControl() {
  ControlHosting::AttachSite(control_, nullptr);
  // The instance (and with it the control) goes before the library that holds its code.
  owned_.reset();
}

void PlacedControl::PropertyChanged(std::u16string_view key) {
  if (std::find(changed_keys_.begin(), changed_keys_.end(), key) == changed_keys_.end()) {
    changed_keys_.emplace_back(key);
  }
  if (on_change_) on_change_(key);
}

void PlacedControl::RaiseEvent(std::u16string_view event, std::span<const ByRef> args) {
  if (on_event_) on_event_(event, args);
}

Container::Container() = default;
Container::~Container() {
  // Controls leave in the reverse order of their placing.
  while (!controls_.empty()) controls_.pop_back();
}

PlacedControl& Container::Place(UserControl& control, std::u16string name) {
  controls_.push_back(std::make_unique<PlacedControl>(std::move(name), control, nullptr));
  ControlHosting::AttachSite(control, controls_.back().get());
  return *controls_.back();
}

PlacedControl& Container::Place(std::unique_ptr<ControlInstance> instance, std::u16string name) {
  if (!instance) throw PlatformError(ErrorNumber::kObjectRequired, "No control to place");
  UserControl& control = instance->control();
  controls_.push_back(
      std::make_unique<PlacedControl>(std::move(name), control, std::move(instance)));
  ControlHosting::AttachSite(control, controls_.back().get());
  return *controls_.back();
}

namespace {

// Names are the same when their capitals are. ASCII names, what control names mostly are, are
// compared letter by letter without a copy: a program looks its controls up on every timer tick.
bool SameControlName(std::u16string_view a, std::u16string_view b) {
  const auto ascii = [](std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
  };
  if (!ascii(a) || !ascii(b)) return UCase(a) == UCase(b);
  const auto upper = [](char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
  };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [&](char16_t x, char16_t y) { return upper(x) == upper(y); });
}

}  // namespace

PlacedControl* Container::Find(std::u16string_view name) {
  for (auto& placed : controls_) {
    if (SameControlName(placed->name(), name)) return placed.get();
  }
  return nullptr;
}

ControlDesign SaveControl(PlacedControl& placed, std::u16string_view progid) {
  ControlDesign design;
  design.name = placed.name();
  design.progid = std::u16string(progid);
  design.left = placed.Left();
  design.top = placed.Top();
  design.width = placed.Width();
  design.height = placed.Height();
  // The platform's own entries come first; the control never reads or writes them.
  design.properties.Set(u"_extentx", TwipsToHimetric(design.width));
  design.properties.Set(u"_extenty", TwipsToHimetric(design.height));
  placed.control().UserControl_WriteProperties(design.properties);
  placed.ClearChanged();
  return design;
}

void RestoreControl(PlacedControl& placed, const ControlDesign& design) {
  // The control reads from a copy, so a handler that writes cannot change the design.
  StoredPropertyBag bag = design.properties;
  placed.control().UserControl_ReadProperties(bag);
}

void SaveControls(Container& container, const std::string& path) {
  FormDesign form;
  for (const auto& placed : container.controls()) form.controls.push_back(SaveControl(*placed));
  WriteFormFile(form, path);
}

void LoadControls(Container& container, const std::string& path) {
  LoadControls(container, ReadFormFile(path), path);
}

void LoadControls(Container& container, const FormDesign& form, const std::string& source) {
  std::vector<std::pair<PlacedControl*, const ControlDesign*>> found;
  for (const ControlDesign& design : form.controls) {
    if (PlacedControl* placed = container.Find(design.name)) found.emplace_back(placed, &design);
  }
  if (found.empty() && !container.controls().empty()) {
    throw PlatformError(
        ErrorNumber::kInvalidFileFormat,
        QStringLiteral("The form file '%1' holds no control named %2")
            .arg(QString::fromStdString(source), ToQString(container.controls()[0]->name()))
            .toStdString());
  }
  for (const auto& [placed, design] : found) RestoreControl(*placed, *design);
}

}  // namespace host
