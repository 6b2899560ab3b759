#include "host/container.h"

#include <algorithm>

#include "host/component.h"
#include "host/errors.h"
#include "host/runtime.h"

namespace host {

PlacedControl::PlacedControl(std::u16string name, UserControl& control,
                             std::unique_ptr<ControlInstance> owned)
    : name_(std::move(name)), control_(control), owned_(std::move(owned)) {}

PlacedControl::~PlacedControl() {
  control_.AttachSite(nullptr);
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
  control.AttachSite(controls_.back().get());
  return *controls_.back();
}

PlacedControl& Container::Place(std::unique_ptr<ControlInstance> instance, std::u16string name) {
  if (!instance) throw PlatformError(ErrorNumber::kObjectRequired, "No control to place");
  UserControl& control = instance->control();
  controls_.push_back(
      std::make_unique<PlacedControl>(std::move(name), control, std::move(instance)));
  control.AttachSite(controls_.back().get());
  return *controls_.back();
}

PlacedControl* Container::Find(std::u16string_view name) {
  const std::u16string wanted = UCase(name);
  for (auto& placed : controls_) {
    if (UCase(placed->name()) == wanted) return placed.get();
  }
  return nullptr;
}

}  // namespace host
