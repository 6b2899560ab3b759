/*
 * Maps an output path to an image format through one suffix table and writes a control's picture
 * by that mapping. The list of suffixes for messages comes from the same table, so the two cannot
 * disagree. Standard output is settled before the table is searched, since "-" has no suffix.
 */
#include "render_output.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "host/errors.h"
#include "host/file_write.h"

namespace render {
namespace {

// Each suffix with the format it names. A new output format (a vector format, another encoder)
// is one row here and one case in the platform's encoder.
constexpr std::array<std::pair<std::string_view, host::ImageFormat>, 7> kSuffixes{{
    {".png", host::ImageFormat::kPng},
    {".jpg", host::ImageFormat::kJpeg},
    {".jpeg", host::ImageFormat::kJpeg},
    {".bmp", host::ImageFormat::kBmp},
    {".webp", host::ImageFormat::kWebp},
    {".svg", host::ImageFormat::kSvg},
    {".pdf", host::ImageFormat::kPdf},
}};

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  // The size check keeps this start from falling before the beginning of text; "A.PNG" against
  // ".png" compares from offset 1.
  return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<long>(suffix.size()),
                    [](char a, char b) {
                      // tolower is undefined for a negative char, which a non-ASCII byte of a path
                      // can be.
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

std::optional<host::ImageFormat> ImageFormatFor(const std::string& path) {
  if (path == "-") return host::ImageFormat::kPng;
  for (const auto& [suffix, format] : kSuffixes) {
    if (EndsWithNoCase(path, suffix)) return format;
  }
  return std::nullopt;
}

std::string KnownImageSuffixes() {
  std::string text;
  for (const auto& [suffix, format] : kSuffixes) {
    if (!text.empty()) text += ", ";
    text += suffix;
  }
  return text;
}

void WriteImage(const host::UserControl& control, const std::string& path, double scale) {
  const std::optional<host::ImageFormat> format = ImageFormatFor(path);
  if (!format) {
    throw host::PlatformError(host::ErrorNumber::kInvalidFileFormat,
                              "no image format for '" + path + "'");
  }
  // The encoding finishes before WriteOutput is entered, so an exception from the encoder leaves
  // path untouched.
  host::WriteOutput(path, host::EncodeSurface(control, *format, scale));
}

}  // namespace render
