// The C API's entry points: each checks its thread and its arguments, runs on a placed control
// through late binding as scrivet-render does, and turns every failure into a status and the
// thread's last error, so that no exception ever reaches a C caller.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/component.h"
#include "host/container.h"
#include "host/errors.h"
#include "host/file_write.h"
#include "host/form.h"
#include "host/message_service.h"
#include "host/registry.h"
#include "host/snapshot.h"
#include "render_output.h"
#include "scrivet/scrivet.h"
#include "session.h"
#include "tools/batch_line.h"
#include "tools/property_values.h"
#include "tools/shown_messages.h"
#include "tools/text.h"

// One placed control of its own container, with the messages it has shown since they were last
// asked for. Declared so that late binding goes before the container and the container before
// the service that takes the boxes of its teardown.
struct scrivet_control {
  std::u16string progid;
  std::vector<tools::Message> messages;
  tools::HeadlessMessages service{false, messages};
  host::Container container;
  host::PlacedControl* placed = nullptr;
  std::unique_ptr<host::Dispatch> late;
  std::vector<host::MemberInfo> members;
};

namespace capi {
namespace {

// The control a C host makes when it names none, and its Name, as scrivet-render's.
constexpr char16_t kDefaultProgId[] = u"Scrivet_Control_Demo.Scrivet";
constexpr char16_t kDefaultName[] = u"Scrivet1";

// The argument as the platform's text; NULL and bytes that are not UTF-8 are refused.
std::u16string Text(const char* text, const char* what) {
  if (text == nullptr) throw Refusal{kBadValue, std::string(what) + " is NULL"};
  if (!tools::IsUtf8(text)) throw Refusal{kBadValue, std::string(what) + " is not valid UTF-8"};
  return tools::FromUtf8(text);
}

// A path goes to the platform as its bytes, which names a path that is not UTF-8 itself.
std::string Path(const char* path) {
  if (path == nullptr) throw Refusal{kBadValue, "the path is NULL"};
  return path;
}

std::optional<host::ImageFormat> FormatNamed(const char* format) {
  if (format == nullptr) return std::nullopt;
  const std::optional<host::ImageFormat> named = host::ImageFormatNamed(format);
  if (!named) {
    throw Refusal{kBadValue, "no image format is named '" + tools::ToUtf8(tools::FromUtf8(format)) +
                                 "' (known: " + host::KnownImageFormats() + ")"};
  }
  return named;
}

// The scale, the trim margin (or SCRIVET_NO_TRIM) and the ground, checked as the command line
// checks --scale, --trim and --transparent.
host::PictureOptions PictureOptions(double scale, int trim, int transparent) {
  if (!(scale >= host::kMinScale && scale <= host::kMaxScale)) {
    throw Refusal{kBadValue, "the scale is a number from " +
                                 tools::ToUtf8(host::NumberText(host::kMinScale)) + " to " +
                                 tools::ToUtf8(host::NumberText(host::kMaxScale)) + ", not " +
                                 tools::ToUtf8(host::NumberText(scale))};
  }
  if (trim < SCRIVET_NO_TRIM) {
    throw Refusal{kBadValue, "the trim margin is at least 0 pixels, or SCRIVET_NO_TRIM, not " +
                                 std::to_string(trim)};
  }
  host::PictureOptions options;
  options.scale = scale;
  if (trim != SCRIVET_NO_TRIM) options.trim_margin = trim;
  options.transparent = transparent != 0;
  return options;
}

void CheckFits(host::ImageFormat format, const host::PictureOptions& options) {
  if (const std::optional<std::string> problem = render::PictureOptionsProblem(format, options)) {
    throw Refusal{kBadValue, *problem};
  }
}

// The picture's bytes; a picture to be trimmed of a caption that painted nothing fails, as the
// command line's does.
std::string Encoded(scrivet_control& control, host::ImageFormat format,
                    const host::PictureOptions& options) {
  try {
    return host::EncodeSurface(control.placed->control(), format, options);
  } catch (const host::PlatformError& error) {
    throw Refusal{kFailed, error.what()};
  }
}

// A copy the caller frees with scrivet_free, ending in a zero byte.
char* CopyOut(std::string_view bytes) {
  char* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (copy == nullptr) throw std::bad_alloc();
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  copy[bytes.size()] = '\0';
  return copy;
}

std::int32_t Resolve(scrivet_control& control, const std::u16string& name) {
  try {
    return control.late->GetIDOfName(name);
  } catch (const host::PlatformError& error) {
    throw Refusal{kBadValue, "unknown property " + tools::ToUtf8(name) + " (" + error.what() + ")"};
  }
}

// What a message says in a last error: its text, then its cause and its place.
std::string MessageLine(const tools::Message& message) {
  std::string line = "the control reported: " + tools::ToUtf8(message.text);
  if (message.cause) {
    line += " (" + tools::ToUtf8(message.cause->description) + ", " +
            std::to_string(message.cause->number) + ")";
  }
  if (message.place) line += " at character " + std::to_string(message.place->at);
  return line;
}

int Finish(const Outcome& outcome) {
  SetLastError(outcome.error);
  return outcome.status;
}

// Runs the body as a call: any failure becomes its status and last error.
template <typename Body>
int Guarded(Body&& body) {
  try {
    return Finish(body());
  } catch (const Refusal& refusal) {
    return Finish({refusal.status, refusal.error});
  } catch (const host::PlatformError& error) {
    return Finish({kFailed, error.what()});
  } catch (const std::bad_alloc&) {
    return Finish({kFailed, "out of memory"});
  } catch (const std::exception& error) {
    return Finish({kFailed, error.what()});
  } catch (...) {
    return Finish({kFailed, "an unknown failure"});
  }
}

// A call on a control from its thread: its boxes go to the control's messages, and a box shown
// during the call makes it kReportedError.
template <typename Body>
int OnControl(scrivet_control* control, Body&& body) {
  return Guarded([&]() -> Outcome {
    CheckOwnerThread();
    if (control == nullptr) throw Refusal{kBadValue, "the control is NULL"};
    const std::size_t before = control->messages.size();
    {
      const host::ScopedMessageService boxes(&control->service);
      body(*control);
    }
    if (control->messages.size() > before) {
      return {kReportedError, MessageLine(control->messages[before])};
    }
    return {};
  });
}

std::string NotRegisteredHint(const std::u16string& progid) {
  try {
    if (host::FindRegistryEntry(tools::ToUtf8(progid))) return {};
  } catch (const host::PlatformError&) {
    return {};  // a damaged registry: the error says so itself
  }
  return "; register a control library first (scrivet-register LIBRARY), or name the registry "
         "in SCRIVET_REGISTRY";
}

}  // namespace
}  // namespace capi

using capi::kBadValue;
using capi::kFailed;
using capi::Refusal;

// The code is compiled hidden; these functions alone are seen, and the version script names them.
#pragma GCC visibility push(default)
extern "C" {

const char* scrivet_version(void) {
  return SCRIVET_VERSION;
}

const char* scrivet_last_error(void) {
  return capi::LastError();
}

void scrivet_free(void* memory) {
  std::free(memory);
}

int scrivet_new(const char* progid, const char* name, scrivet_control** control) {
  if (control != nullptr) *control = nullptr;
  return capi::Guarded([&]() -> capi::Outcome {
    capi::CheckOwnerThread();
    if (control == nullptr) throw Refusal{kBadValue, "the place for the new control is NULL"};
    const std::u16string id =
        progid == nullptr ? std::u16string(capi::kDefaultProgId) : capi::Text(progid, "the progid");
    const std::u16string shown_name =
        name == nullptr ? std::u16string(capi::kDefaultName) : capi::Text(name, "the name");
    capi::StartPlatform();
    std::unique_ptr<host::ControlInstance> instance;
    try {
      instance = host::CreateControl(id);
    } catch (const host::PlatformError& error) {
      throw Refusal{kFailed, error.what() + capi::NotRegisteredHint(id)};
    }
    capi::ClaimOwnerThread();
    capi::KeepLibraryLoaded(id);
    auto made = std::make_unique<scrivet_control>();
    made->progid = id;
    made->placed = &made->container.Place(std::move(instance), shown_name);
    made->placed->SetMessageService(&made->service);
    // Pictures at another scale and vector documents replay the drawing, whose record must
    // begin before the control paints; the control does not know yet what it will be asked for.
    host::RecordDrawing(made->placed->control());
    made->late = host::LateBound(*made->placed);
    made->members = made->late->Members();
    *control = made.release();
    return {};
  });
}

void scrivet_delete(scrivet_control* control) {
  capi::Guarded([&]() -> capi::Outcome {
    capi::CheckOwnerThread();
    const host::ScopedMessageService boxes(control ? &control->service : nullptr);
    delete control;
    return {};
  });
}

int scrivet_set(scrivet_control* control, const char* property, const char* value) {
  return capi::OnControl(control, [&](scrivet_control& c) {
    const std::u16string name = capi::Text(property, "the property name");
    const std::u16string text = capi::Text(value, "the value");
    const std::int32_t dispid = capi::Resolve(c, name);
    const host::MemberInfo* member = tools::FindMember(c.members, name);
    try {
      c.late->Let(dispid, tools::Spelled(text, member));
    } catch (const host::PlatformError& error) {
      throw Refusal{kBadValue, std::string(property) + "=" + tools::ToUtf8(text) + ": " +
                                   error.what() + tools::EnumerationNames(member)};
    }
  });
}

int scrivet_get(scrivet_control* control, const char* property, char** value, size_t* length) {
  if (value != nullptr) *value = nullptr;
  if (length != nullptr) *length = 0;
  return capi::OnControl(control, [&](scrivet_control& c) {
    const std::u16string name = capi::Text(property, "the property name");
    if (value == nullptr) throw Refusal{kBadValue, "the place for the value is NULL"};
    const std::string text = tools::ToUtf8(tools::ValueText(c.late->Get(capi::Resolve(c, name))));
    *value = capi::CopyOut(text);
    if (length != nullptr) *length = text.size();
  });
}

int scrivet_load_form(scrivet_control* control, const char* path) {
  return capi::OnControl(control, [&](scrivet_control& c) {
    const std::string file = capi::Path(path);
    try {
      host::LoadControls(c.container, file);
    } catch (const host::PlatformError& error) {
      throw Refusal{kFailed, error.what()};
    }
  });
}

int scrivet_save_form(scrivet_control* control, const char* path) {
  return capi::OnControl(control, [&](scrivet_control& c) {
    const std::string file = capi::Path(path);
    try {
      host::FormDesign form;
      form.controls.push_back(host::SaveControl(*c.placed, c.progid));
      host::WriteFormFile(form, file);
    } catch (const host::PlatformError& error) {
      throw Refusal{kFailed, error.what()};
    }
  });
}

int scrivet_encode(scrivet_control* control, const char* format, double scale, int trim,
                   int transparent, unsigned char** data, size_t* size) {
  if (data != nullptr) *data = nullptr;
  if (size != nullptr) *size = 0;
  return capi::OnControl(control, [&](scrivet_control& c) {
    if (data == nullptr || size == nullptr) {
      throw Refusal{kBadValue, "the place for the bytes or their size is NULL"};
    }
    const host::ImageFormat image_format =
        capi::FormatNamed(format).value_or(host::ImageFormat::kPng);
    const host::PictureOptions options = capi::PictureOptions(scale, trim, transparent);
    capi::CheckFits(image_format, options);
    const std::string bytes = capi::Encoded(c, image_format, options);
    *data = reinterpret_cast<unsigned char*>(capi::CopyOut(bytes));
    *size = bytes.size();
  });
}

int scrivet_write_image(scrivet_control* control, const char* path, const char* format,
                        double scale, int trim, int transparent) {
  return capi::OnControl(control, [&](scrivet_control& c) {
    const std::string file = capi::Path(path);
    const std::optional<host::ImageFormat> named = capi::FormatNamed(format);
    std::optional<host::ImageFormat> image_format = named;
    std::string why =
        "'-' names a file here, not standard output, and has no suffix to name a format";
    if (file != "-") image_format = render::OutputFormat(file, named, why);
    if (!image_format) {
      throw Refusal{kBadValue, "'" + tools::ToUtf8(tools::FromUtf8(file)) + "': " + why};
    }
    const host::PictureOptions options = capi::PictureOptions(scale, trim, transparent);
    capi::CheckFits(*image_format, options);
    const std::string bytes = capi::Encoded(c, *image_format, options);
    try {
      host::WriteFileAtomically(file, bytes);
    } catch (const host::PlatformError& error) {
      throw Refusal{kFailed, error.what()};
    }
  });
}

int scrivet_pixels(scrivet_control* control, double scale, int trim, int transparent,
                   unsigned char** rgba, int* width, int* height, int* stride) {
  if (rgba != nullptr) *rgba = nullptr;
  for (int* out : {width, height, stride}) {
    if (out != nullptr) *out = 0;
  }
  return capi::OnControl(control, [&](scrivet_control& c) {
    if (rgba == nullptr || width == nullptr || height == nullptr || stride == nullptr) {
      throw Refusal{kBadValue, "the place for the pixels, their width, height or stride is NULL"};
    }
    const host::PictureOptions options = capi::PictureOptions(scale, trim, transparent);
    host::RgbaPicture picture;
    try {
      picture = host::ShownPixels(c.placed->control(), options);
    } catch (const host::PlatformError& error) {
      throw Refusal{kFailed, error.what()};
    }
    const std::string_view bytes(reinterpret_cast<const char*>(picture.bytes.data()),
                                 picture.bytes.size());
    *rgba = reinterpret_cast<unsigned char*>(capi::CopyOut(bytes));
    *width = picture.width;
    *height = picture.height;
    *stride = picture.stride;
  });
}

int scrivet_messages(scrivet_control* control, char** json) {
  if (json != nullptr) *json = nullptr;
  return capi::Guarded([&]() -> capi::Outcome {
    capi::CheckOwnerThread();
    if (control == nullptr) throw Refusal{kBadValue, "the control is NULL"};
    if (json == nullptr) throw Refusal{kBadValue, "the place for the messages is NULL"};
    *json = capi::CopyOut(tools::BatchMessagesText(tools::BatchMessages(control->messages)));
    control->messages.clear();
    return {};
  });
}

}  // extern "C"
#pragma GCC visibility pop
