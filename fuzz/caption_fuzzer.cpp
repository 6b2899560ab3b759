// The caption: any text a host may assign, painted by a sited control on the real surface with
// real fonts. The first byte picks the settings the pass starts from and how the rest is read:
//   bit 0      WrapText
//   bits 1-3   Rotate, from kRotations
//   bits 4-6   the starting pen (DrawX, DrawY), from kPens
//   bit 7      the text as raw UTF-16 (little-endian code units, lone surrogates and NULs
//              included) instead of UTF-8, so that hand-written seeds stay readable
// After each input no run font may be left alive, and the caption must read back as assigned.
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "fuzz_support.h"
#include "host/container.h"
#include "host/gdi.h"
#include "host/gdi_objects.h"
#include "host/snapshot.h"
#include "scrivet.h"

namespace {

constexpr std::array<std::int16_t, 8> kRotations = {0, 900, 200, 1800, -450, 2700, 3600, -32768};
constexpr std::array<std::pair<std::int32_t, std::int32_t>, 8> kPens = {{
    {0, 0},
    {200, 100},
    {4700, 3500},
    {-1000, -1000},
    {2400, 1800},
    {100000, 0},
    {0, 2147483647},
    {-2147483647, 0},
}};

std::u16string CaptionOf(bool raw_utf16, const std::uint8_t* data, std::size_t size) {
  if (raw_utf16) {
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
      text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
    return text;
  }
  return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
      .toStdU16String();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scrivet::fuzz::StartPlatform();
  if (size == 0) return 0;
  const std::uint8_t settings = data[0];
  const std::u16string caption = CaptionOf(settings & 0x80, data + 1, size - 1);
  const auto [draw_x, draw_y] = kPens[(settings >> 4) & 7];

  const std::size_t fonts_before = host::LiveFontCount();
  {
    // The container goes first: its placed control refers to the control.
    scrivet::Scrivet control;
    host::Container container;
    container.Place(control, u"Scrivet1");
    control.LetDrawX(draw_x);
    control.LetDrawY(draw_y);
    control.LetRotate(kRotations[(settings >> 1) & 7]);
    control.LetWrapText(settings & 1);
    // The picture is shown between passes and after them, as a window shows it: the second pass
    // then keeps, clears and draws over what the first left in it.
    host::UpdateShownPicture(control);
    control.LetCaption(caption);
    if (control.Caption() != caption) scrivet::fuzz::Fail("the caption does not read back");
    // A second pass starts from what the first left: a colour tag's ForeColor and a rotation
    // tag's Rotate.
    control.LetWrapText(!(settings & 1));
    host::UpdateShownPicture(control);
    if (host::LiveFontCount() != fonts_before) {
      scrivet::fuzz::Fail("a run font outlived its pass: " + std::to_string(host::LiveFontCount()) +
                          " alive, " + std::to_string(fonts_before) + " before");
    }
  }
  return 0;
}
