// The PNG settings scrivet-render used before libdeflate, kept as a yardstick: libspng through
// zlib, unfiltered rows, the run-length strategy at level 1, an opaque image as RGB.
#pragma once

#include <spng.h>
#include <zlib.h>

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace scrivet_bench {

// Encodes a picture as an RGB PNG in memory, row by row, and returns the bytes, or nullopt when a
// step fails; the context is freed on either path once it exists.
inline std::optional<QByteArray> ZlibRlePng(const QImage& image) {
  spng_ctx* png = spng_ctx_new(SPNG_CTX_ENCODER);
  if (!png) return std::nullopt;
  spng_ihdr header{};
  header.width = std::uint32_t(image.width());
  header.height = std::uint32_t(image.height());
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  std::optional<QByteArray> bytes;
  // Each call returns 0 on success, so the first failure skips the rest and leaves `bytes` empty.
  // Header and options must precede the encode call.
  if (!spng_set_option(png, SPNG_ENCODE_TO_BUFFER, 1) && !spng_set_ihdr(png, &header) &&
      !spng_set_option(png, SPNG_FILTER_CHOICE, SPNG_DISABLE_FILTERING) &&
      !spng_set_option(png, SPNG_IMG_COMPRESSION_STRATEGY, Z_RLE) &&
      !spng_set_option(png, SPNG_IMG_COMPRESSION_LEVEL, 1) &&
      !spng_set_option(png, SPNG_IMG_MEM_LEVEL, 7) &&
      !spng_encode_image(png, nullptr, 0, SPNG_FMT_PNG,
                         SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE)) {
    int result = 0;
    // Qt pads scan lines to four bytes, so rows go in singly: 3 pixels give 9 bytes of a 12-byte
    // line.
    for (int y = 0; y < rgb.height() && result == 0; ++y) {
      result = spng_encode_row(png, rgb.constScanLine(y), std::size_t(rgb.width()) * 3);
    }
    std::size_t length = 0;
    int error = 0;
    // The last row returns SPNG_EOI, which is success.
    if (result == SPNG_EOI || result == 0) {
      void* encoded = spng_get_png_buffer(png, &length, &error);
      if (encoded && !error)
        bytes = QByteArray(static_cast<const char*>(encoded), qsizetype(length));
      // The caller owns this buffer; QByteArray has its own copy.
      std::free(encoded);
    }
  }
  spng_ctx_free(png);
  return bytes;
}

}  // namespace scrivet_bench
