// A saved host document: any bytes as a form file, loaded through the platform's loader into a
// container where a Scrivet is placed as "Scrivet1". A document either restores the control (its
// read handler applies what it holds, reporting its own failures in message boxes) or raises a
// platform error that says what is wrong. A document that loads is then saved again, and the
// saved text must read back to the same design.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz_support.h"
#include "host/container.h"
#include "host/form.h"
#include "host/gdi.h"
#include "host/gdi_objects.h"
#include "scrivet.h"

namespace {

// Equal as stored values: the same type and value, a NaN matching a NaN.
bool SameValue(const host::Variant& a, const host::Variant& b) {
  if (a.index() != b.index()) return false;
  if (const auto* x = std::get_if<float>(&a)) {
    const float y = std::get<float>(b);
    return *x == y || (std::isnan(*x) && std::isnan(y));
  }
  if (const auto* x = std::get_if<double>(&a)) {
    const double y = std::get<double>(b);
    return *x == y || (std::isnan(*x) && std::isnan(y));
  }
  return a == b;
}

void CheckSameDesign(const host::ControlDesign& saved, const host::ControlDesign& read) {
  if (saved.name != read.name || saved.progid != read.progid || saved.left != read.left ||
      saved.top != read.top || saved.width != read.width || saved.height != read.height) {
    scrivet::fuzz::Fail("a saved control's extender reads back differently");
  }
  const auto& a = saved.properties.entries();
  const auto& b = read.properties.entries();
  if (a.size() != b.size()) scrivet::fuzz::Fail("a saved control reads back with other entries");
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].key != b[i].key || !SameValue(a[i].value, b[i].value)) {
      scrivet::fuzz::Fail("a saved property reads back differently (entry " +
                          std::to_string(i + 1) + ")");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scrivet::fuzz::StartPlatform();
  static const std::string path = scrivet::fuzz::ScratchPath("form.json");
  scrivet::fuzz::WriteFile(path, data, size);

  const std::size_t fonts_before = host::LiveFontCount();
  {
    scrivet::Scrivet control;
    host::Container container;
    host::PlacedControl& placed = container.Place(control, u"Scrivet1");
    try {
      host::LoadControls(container, path);
    } catch (const host::PlatformError& error) {
      scrivet::fuzz::CheckError(error, "LoadControls");
      return 0;
    }
    if (host::LiveFontCount() != fonts_before) {
      scrivet::fuzz::Fail("a run font outlived the restore");
    }

    host::FormDesign saved;
    saved.controls.push_back(host::SaveControl(placed));
    host::FormDesign read;
    try {
      read = host::ParseFormText(host::FormText(saved), "the saved document");
    } catch (const host::PlatformError& error) {
      scrivet::fuzz::Fail(std::string("a saved document does not read back: ") + error.what());
    }
    if (read.controls.size() != 1) scrivet::fuzz::Fail("a saved document lost its control");
    CheckSameDesign(saved.controls[0], read.controls[0]);
  }
  return 0;
}
