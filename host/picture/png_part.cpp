/*
 * Decodes the top-left part of a PNG with libspng, holding one full-width row besides the kept
 * pixels. An interlaced or 16-bit file yields a result without an image, which sends LoadPicture
 * to Qt's reader; errors come back as kFailed with a text.
 */
#include "picture/png_part.h"

#include <spng.h>

#include <cstring>
#include <memory>

namespace host {
namespace {

PngPart Failed(int error) {
  return {PngPart::Outcome::kFailed, {}, QString::fromUtf8(spng_strerror(error))};
}

}  // namespace

PngPart DecodePngPart(const QByteArray& data, const QSize& part) {
  const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> owner(spng_ctx_new(0), &spng_ctx_free);
  spng_ctx* const png = owner.get();
  if (png == nullptr) return {PngPart::Outcome::kFailed, {}, QStringLiteral("out of memory")};
  // As Qt's reader does: a damaged ancillary chunk is passed over, a damaged critical one is not.
  spng_set_crc_action(png, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
  constexpr std::size_t kChunkBytes = 16 << 20, kCachedChunkBytes = 64 << 20;
  spng_set_chunk_limits(png, kChunkBytes, kCachedChunkBytes);
  if (const int error = spng_set_png_buffer(png, data.constData(), std::size_t(data.size()))) {
    return Failed(error);
  }
  spng_ihdr header{};
  if (const int error = spng_get_ihdr(png, &header)) return Failed(error);
  if (header.interlace_method != SPNG_INTERLACE_NONE || header.bit_depth == 16) return {};
  // With the progressive flag and no buffer this only prepares decoding; the loop below pulls the
  // rows.
  if (const int error = spng_decode_image(png, nullptr, 0, SPNG_FMT_RGBA8,
                                          SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE)) {
    return Failed(error);
  }
  const QSize kept = part.boundedTo(QSize(int(header.width), int(header.height)));
  QImage image(kept, QImage::Format_RGBA8888);
  if (image.isNull()) return {PngPart::Outcome::kFailed, {}, QStringLiteral("out of memory")};
  // The decoder writes whole rows at four bytes a pixel: a 1000-pixel row takes 4000 bytes, of
  // which a 320-pixel part copies 1280.
  QByteArray row(qsizetype(header.width) * 4, Qt::Uninitialized);
  int error = 0;
  do {
    spng_row_info info{};
    error = spng_get_row_info(png, &info);
    if (error != 0) break;
    error = spng_decode_row(png, row.data(), std::size_t(row.size()));
    // SPNG_EOI arrives together with the last row, so that row is copied too. Rows below the part
    // are still decoded, which lets damage or a cut-off further down fail the picture.
    if ((error == 0 || error == SPNG_EOI) && int(info.row_num) < kept.height()) {
      std::memcpy(image.scanLine(int(info.row_num)), row.constData(),
                  std::size_t(kept.width()) * 4);
    }
  } while (error == 0);
  if (error != SPNG_EOI) return Failed(error);
  return {PngPart::Outcome::kDecoded, std::move(image), {}};
}

}  // namespace host
