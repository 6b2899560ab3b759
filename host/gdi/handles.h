// The handle table of the graphics calls (platform-internal): font objects and the device
// contexts of live surfaces. A handle value is never given out twice, so a stale handle names
// nothing.
#pragma once

#include <cstdint>

#include "gdi/font_resolution.h"
#include "host/types.h"

namespace host::gdi {

// What the graphics calls need of a drawing surface behind a device context: selecting a font
// object into it and its size. The surface implements it; the graphics calls know no more of it.
class DeviceContext {
 public:
  // Returns the object selected before.
  virtual Hgdiobj SelectFontObject(Hgdiobj object) = 0;
  virtual int PixelWidth() const = 0;
  virtual int PixelHeight() const = 0;

 protected:
  ~DeviceContext() = default;
};

// The stock object every device context starts with: the surface's own font description.
// Selecting it makes the surface paint with its description again; deleting it does nothing.
inline constexpr Hgdiobj kSurfaceFontObject = 0x10;

Hdc RegisterSurface(DeviceContext* surface);
void UnregisterSurface(Hdc dc);
DeviceContext* SurfaceOfDc(Hdc dc);

// A live font object; null for the stock object, a deleted or unknown
// handle. It stays valid while the object lives.
const LazyFont* FontOfObject(Hgdiobj object);

}  // namespace host::gdi
