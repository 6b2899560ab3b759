// The control container: it places controls, gives each an extender (its name, position and
// size in twips), hears their change reports and passes their events to the host.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/export.h"
#include "host/site.h"
#include "host/user_control.h"
#include "host/variant.h"

namespace host {

class ControlInstance;  // a control created through the component registry (component.h)
class MessageService;   // message_service.h

// A control on the container, with its extender.
class SCRIVET_PLATFORM_EXPORT PlacedControl : public Site {
 public:
  using EventHandler = std::function<void(std::u16string_view event, std::span<const ByRef> args)>;
  using ChangeHandler = std::function<void(std::u16string_view key)>;

  PlacedControl(std::u16string name, UserControl& control, std::unique_ptr<ControlInstance> owned);
  ~PlacedControl() override;

  // Site
  std::u16string ExtenderName() const override { return name_; }
  void PropertyChanged(std::u16string_view key) override;
  void RaiseEvent(std::u16string_view event, std::span<const ByRef> args) override;

  UserControl& control() { return control_; }
  ControlInstance* instance() { return owned_.get(); }
  const std::u16string& name() const { return name_; }
  void SetName(std::u16string name) { name_ = std::move(name); }

  // Extender position and size, in twips. Setting the size resizes the control, which may
  // answer with a size of its own; the size reads back as the control holds it.
  float Left() const { return left_; }
  float Top() const { return top_; }
  void Move(float left, float top) { left_ = left, top_ = top; }
  float Width() const { return control_.Width(); }
  float Height() const { return control_.Height(); }
  void SetWidth(float twips) { control_.SetWidth(twips); }
  void SetHeight(float twips) { control_.SetHeight(twips); }

  void SetEventHandler(EventHandler handler) { on_event_ = std::move(handler); }
  void SetChangeHandler(ChangeHandler handler) { on_change_ = std::move(handler); }
  // Where the control's message boxes go while the platform runs a call into it (late binding,
  // the mouse events of its view); null leaves them to the process's service.
  void SetMessageService(MessageService* service) { message_service_ = service; }
  MessageService* message_service() const { return message_service_; }
  // The keys reported as changed since the last save, in first-report order.
  const std::vector<std::u16string>& changed_keys() const { return changed_keys_; }
  void ClearChanged() { changed_keys_.clear(); }

 private:
  std::u16string name_;
  UserControl& control_;
  std::unique_ptr<ControlInstance> owned_;
  float left_ = 0;
  float top_ = 0;
  EventHandler on_event_;
  ChangeHandler on_change_;
  MessageService* message_service_ = nullptr;
  std::vector<std::u16string> changed_keys_;
};

class SCRIVET_PLATFORM_EXPORT Container {
 public:
  Container();
  ~Container();
  // Places a control the container does not own (a control class used directly).
  PlacedControl& Place(UserControl& control, std::u16string name);
  // Places a control created through the registry; the container keeps it alive.
  PlacedControl& Place(std::unique_ptr<ControlInstance> instance, std::u16string name);
  // The placed control of that name (compared case-insensitively), or nullptr.
  PlacedControl* Find(std::u16string_view name);
  std::span<const std::unique_ptr<PlacedControl>> controls() const { return controls_; }

 private:
  std::vector<std::unique_ptr<PlacedControl>> controls_;
};

}  // namespace host
