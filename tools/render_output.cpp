/*
 * Settles a picture's format from its path and the format named for it, then encodes and writes
 * the picture. OutputFormat and PictureOptionsProblem return a refusal as text for the caller to
 * prefix. WriteImage repeats neither check, so callers run them first.
 */
#include "render_output.h"

#include "host/file_write.h"

namespace render {

std::optional<host::ImageFormat> OutputFormat(const std::string& path,
                                              std::optional<host::ImageFormat> named,
                                              std::string& why) {
  if (path == "-") return named ? *named : host::ImageFormat::kPng;
  if (!host::HasSuffix(path)) {
    if (named) return named;
    why = "the name has no suffix to name a format (give one, or --format: " +
          host::KnownImageFormats() + ")";
    return std::nullopt;
  }
  const std::optional<host::ImageFormat> by_suffix = host::ImageFormatOfFile(path);
  if (!by_suffix) {
    why = "no image format has that suffix (known: " + KnownImageSuffixes() + ")";
    return std::nullopt;
  }
  // With png named, a.png passes and a.svg is refused; neither source overrides the other.
  if (named && *named != *by_suffix) {
    why = "its suffix names " + std::string(host::ImageFormatName(*by_suffix)) + ", not " +
          std::string(host::ImageFormatName(*named));
    return std::nullopt;
  }
  return by_suffix;
}

std::string KnownImageSuffixes() {
  std::string text = "." + host::KnownImageFormats();
  // Each step turns ".png, jpg" into ".png, .jpg". Skipping 3 characters passes the new text;
  // searching again from the same place would find the same comma for ever.
  for (std::size_t at = 0; (at = text.find(", ", at)) != std::string::npos; at += 3) {
    text.replace(at, 2, ", .");
  }
  return text;
}

std::optional<std::string> PictureOptionsProblem(host::ImageFormat format,
                                                 const host::PictureOptions& options) {
  if (options.transparent && !host::KeepsTransparency(format)) {
    return "a " + std::string(host::ImageFormatName(format)) +
           " picture cannot be transparent (png, webp, svg and pdf can)";
  }
  return std::nullopt;
}

void WriteImage(const host::UserControl& control, const std::string& path, host::ImageFormat format,
                const host::PictureOptions& options) {
  host::WriteOutput(path, host::EncodeSurface(control, format, options));
}

}  // namespace render
