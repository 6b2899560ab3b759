#include "picture/png_writer.h"

#include <spng.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace host {
namespace {

bool IsOpaque(const QImage& image) {
  if (!image.hasAlphaChannel()) return true;
  const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied ||
                              image.format() == QImage::Format_ARGB32
                          ? image
                          : image.convertToFormat(QImage::Format_ARGB32);
  const int width = argb.width(), height = argb.height();
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    // One test a row of the pixels' common bits, which the compiler can do many pixels a step.
    QRgb common = ~QRgb(0);
    for (int x = 0; x < width; ++x) common &= line[x];
    if (qAlpha(common) != 255) return false;
  }
  return true;
}

struct ContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// The rows of an opaque image of 32-bit pixels (0xffRRGGBB), as RGB bytes one row at a time: the
// surface's own format, converted without a whole converted copy of the picture.
bool IsOpaqueRgb32(const QImage& image, bool opaque) {
  return opaque &&
         (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
          image.format() == QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

std::optional<QByteArray> EncodePng(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  const bool opaque = IsOpaque(image);
  const bool direct = IsOpaqueRgb32(image, opaque);
  const QImage pixels =
      direct ? image
             : image.convertToFormat(opaque ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
  if (pixels.isNull()) return std::nullopt;

  const std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!context) return std::nullopt;
  spng_ctx* const png = context.get();
  spng_ihdr header{};
  header.width = static_cast<std::uint32_t>(pixels.width());
  header.height = static_cast<std::uint32_t>(pixels.height());
  header.bit_depth = 8;
  header.color_type = opaque ? SPNG_COLOR_TYPE_TRUECOLOR : SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  // A caption is runs of text on a flat background: unfiltered rows compressed as runs of
  // repeated bytes come out smaller than zlib's default settings and several times faster.
  if (spng_set_option(png, SPNG_ENCODE_TO_BUFFER, 1) || spng_set_ihdr(png, &header) ||
      spng_set_option(png, SPNG_FILTER_CHOICE, SPNG_DISABLE_FILTERING) ||
      spng_set_option(png, SPNG_IMG_COMPRESSION_STRATEGY, Z_RLE) ||
      spng_set_option(png, SPNG_IMG_COMPRESSION_LEVEL, 1) ||
      // Runs need no hash of earlier strings: half of zlib's default table is less to clear and
      // to touch, for a file of the same size.
      spng_set_option(png, SPNG_IMG_MEM_LEVEL, 7)) {
    return std::nullopt;
  }
  // Row by row: a QImage's lines may be padded past the pixels.
  if (spng_encode_image(png, nullptr, 0, SPNG_FMT_PNG,
                        SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE)) {
    return std::nullopt;
  }
  const int width = pixels.width();
  const std::size_t row_bytes = std::size_t(width) * (opaque ? 3 : 4);
  std::vector<unsigned char> row(direct ? row_bytes : 0);
  for (int y = 0; y < pixels.height(); ++y) {
    const void* line = pixels.constScanLine(y);
    if (direct) {
      const auto* from = static_cast<const QRgb*>(line);
      unsigned char* to = row.data();
      for (int x = 0; x < width; ++x, to += 3) {
        to[0] = static_cast<unsigned char>(qRed(from[x]));
        to[1] = static_cast<unsigned char>(qGreen(from[x]));
        to[2] = static_cast<unsigned char>(qBlue(from[x]));
      }
      line = row.data();
    }
    const int result = spng_encode_row(png, line, row_bytes);
    if (result == SPNG_EOI) break;  // the last row finishes the file
    if (result != 0) return std::nullopt;
  }
  int error = 0;
  std::size_t length = 0;
  void* const encoded = spng_get_png_buffer(png, &length, &error);
  if (!encoded || error) {
    std::free(encoded);
    return std::nullopt;
  }
  QByteArray bytes(static_cast<const char*>(encoded), static_cast<qsizetype>(length));
  std::free(encoded);
  return bytes;
}

}  // namespace host
