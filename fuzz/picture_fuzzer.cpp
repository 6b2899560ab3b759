// A picture file: any bytes, written to a file and loaded with LoadPicture, which either gives a
// picture of a sensible size or raises a platform error. A loaded picture is then shown on a
// surface, which paints it behind the erased drawing.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "host/picture.h"
#include "host/user_control.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scrivet::fuzz::StartPlatform();
  static const std::string path = scrivet::fuzz::ScratchPath("picture");
  static const std::u16string path16 = QString::fromStdString(path).toStdU16String();
  scrivet::fuzz::WriteFile(path, data, size);

  host::Picture picture;
  try {
    picture = host::LoadPicture(path16);
  } catch (const host::PlatformError& error) {
    scrivet::fuzz::CheckError(error, "LoadPicture");
    return 0;
  }
  if (picture.IsEmpty()) scrivet::fuzz::Fail("LoadPicture gave an empty picture for a file");
  if (picture.WidthPixels() <= 0 || picture.HeightPixels() <= 0 || picture.WidthPixels() > 16384 ||
      picture.HeightPixels() > 16384) {
    scrivet::fuzz::Fail("LoadPicture gave a picture of " + std::to_string(picture.WidthPixels()) +
                        " x " + std::to_string(picture.HeightPixels()) + " pixels");
  }
  host::UserControl surface;
  surface.SetPicture(picture);
  surface.Cls();
  return 0;
}
