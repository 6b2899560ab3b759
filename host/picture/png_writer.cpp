#include "picture/png_writer.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace host {
namespace {

// The image data goes in one chunk, which a file can hold only up to 2^31 - 1 bytes long.
constexpr std::size_t kMaxChunkLength = 0x7FFFFFFF;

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

// The surface's own formats, 32-bit pixels 0xAARRGGBB: written as RGB rows straight from the
// image, without a whole converted copy of the picture, when every pixel is opaque.
bool IsRgb32(const QImage& image) {
  return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
         image.format() == QImage::Format_ARGB32_Premultiplied;
}

// A buffer kept a thread from file to file: a picture's rows are some hundreds of kilobytes,
// which the allocator would map and unmap for each, faulting every page in afresh. It is never
// cleared: only the pages written count in the process's memory (the deflated rows take a few
// of the many the worst case asks for).
class Buffer {
 public:
  unsigned char* Get(std::size_t size) {
    if (size > size_) {
      bytes_ = std::make_unique_for_overwrite<unsigned char[]>(size);
      size_ = size;
    }
    return bytes_.get();
  }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t size_ = 0;
};
struct Buffers {
  Buffer tables;
  Buffer rows;
  std::size_t rows_size = 0;
  Buffer deflated;
};
Buffers& ThreadBuffers() {
  thread_local Buffers buffers;
  return buffers;
}

// Deflates the rows, appended to `out` in the zlib format PNG asks for, at ISA-L's fastest level:
// a caption's rows, unfiltered, in about a fifth of the time zlib takes for files a few per cent
// larger.
bool Deflate(Buffers& buffers, QByteArray& out) {
  const std::size_t size = buffers.rows_size;
  // Enough for rows that do not compress (stored blocks) and room to spare, else again in more.
  for (std::size_t room = size + size / 8 + 1024;; room *= 2) {
    if (room > kMaxChunkLength) return false;
    unsigned char* const deflated = buffers.deflated.Get(room);
    isal_zstream stream;
    isal_deflate_stateless_init(&stream);
    stream.level = 1;
    stream.level_buf = buffers.tables.Get(ISAL_DEF_LVL1_SMALL);
    stream.level_buf_size = ISAL_DEF_LVL1_SMALL;
    stream.gzip_flag = IGZIP_ZLIB;
    stream.next_in = buffers.rows.Get(size);
    stream.avail_in = std::uint32_t(size);
    stream.next_out = deflated;
    stream.avail_out = std::uint32_t(room);
    stream.end_of_stream = 1;
    stream.flush = NO_FLUSH;
    const int result = isal_deflate_stateless(&stream);
    if (result == COMP_OK) {
      out.append(reinterpret_cast<const char*>(deflated), qsizetype(stream.total_out));
      return true;
    }
    if (result != STATELESS_OVERFLOW) return false;
  }
}

// Writes a row of 32-bit pixels as RGB bytes and returns the end; `common` keeps the bits all
// pixels share, for their alpha. Most of a caption's picture is its background: four pixels of
// one colour are written as one.
unsigned char* RgbRow(const uchar* line, int width, unsigned char* to, std::uint32_t& common) {
  const auto rgb = [&common](const uchar* pixel, unsigned char* out) {
    std::uint32_t value;
    std::memcpy(&value, pixel, 4);
    common &= value;
    out[0] = static_cast<unsigned char>(value >> 16);
    out[1] = static_cast<unsigned char>(value >> 8);
    out[2] = static_cast<unsigned char>(value);
  };
  // R G B R, G B R G, B R G B of the last flat colour, built in registers once for its run:
  // copying the bytes just written would wait on their stores.
  std::uint64_t flat = ~std::uint64_t(0);
  std::uint32_t words[3] = {~0u, ~0u, ~0u};
  int x = 0;
  for (; x + 4 <= width; x += 4, line += 16, to += 12) {
    std::uint64_t first, second;
    std::memcpy(&first, line, 8);
    std::memcpy(&second, line + 8, 8);
    if (first == second && std::uint32_t(first) == std::uint32_t(first >> 32)) {
      if (first != flat) {
        flat = first;
        common &= std::uint32_t(first);
        const std::uint32_t r = (first >> 16) & 0xFF, g = (first >> 8) & 0xFF, b = first & 0xFF;
        words[0] = r | g << 8 | b << 16 | r << 24;
        words[1] = g | b << 8 | r << 16 | g << 24;
        words[2] = b | r << 8 | g << 16 | b << 24;
      }
      for (int i = 0; i < 3; ++i) std::memcpy(to + 4 * i, &words[i], 4);
    } else {
      for (int i = 0; i < 4; ++i) rgb(line + 4 * i, to + 3 * i);
    }
  }
  for (; x < width; ++x, line += 4, to += 3) rgb(line, to);
  return to;
}

void AppendBigEndian(QByteArray& bytes, std::uint32_t value) {
  const char word[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  bytes.append(word, 4);
}

// Appends a chunk whose data is already at the end of `bytes`, `length` bytes from `start`:
// its length before the type, and the CRC of its type and data after them.
void FinishChunk(QByteArray& bytes, qsizetype start, std::uint32_t length) {
  for (int i = 0; i < 4; ++i) bytes[start + i] = char(length >> (24 - 8 * i));
  const auto* type = reinterpret_cast<const unsigned char*>(bytes.constData()) + start + 4;
  const std::uint32_t crc = crc32_gzip_refl(0, type, 4 + std::size_t(length));
  AppendBigEndian(bytes, crc);
}

}  // namespace

std::optional<QByteArray> EncodePng(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  const int width = image.width(), height = image.height();
  // The rows as PNG filters them, each after its filter byte (0: none).
  Buffers& buffers = ThreadBuffers();
  const bool rgb32 = IsRgb32(image);
  bool opaque = false;
  if (rgb32) {
    buffers.rows_size = (std::size_t(width) * 3 + 1) * std::size_t(height);
    std::uint32_t common = ~std::uint32_t(0);
    unsigned char* to = buffers.rows.Get(buffers.rows_size);
    for (int y = 0; y < height; ++y) {
      *to++ = 0;
      to = RgbRow(image.constScanLine(y), width, to, common);
    }
    opaque = qAlpha(common) == 255;
  }
  if (!opaque) {
    // A translucent picture, or one in another format: Qt converts it.
    opaque = !rgb32 && IsOpaque(image);
    const QImage pixels =
        image.convertToFormat(opaque ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
    if (pixels.isNull()) return std::nullopt;
    const std::size_t row_bytes = std::size_t(width) * (opaque ? 3 : 4);
    buffers.rows_size = (row_bytes + 1) * std::size_t(height);
    unsigned char* to = buffers.rows.Get(buffers.rows_size);
    for (int y = 0; y < height; ++y, to += row_bytes) {
      *to++ = 0;
      std::memcpy(to, pixels.constScanLine(y), row_bytes);  // a line may be padded past this
    }
  }

  static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
  QByteArray png;
  png.append(kSignature, 8);
  qsizetype start = png.size();
  png.append("\0\0\0\0IHDR", 8);
  AppendBigEndian(png, std::uint32_t(width));
  AppendBigEndian(png, std::uint32_t(height));
  // 8 bits a sample, RGB (2) or RGBA (6); deflate, adaptive filtering, no interlacing.
  const char header[5] = {8, char(opaque ? 2 : 6), 0, 0, 0};
  png.append(header, 5);
  FinishChunk(png, start, 13);
  start = png.size();
  png.append("\0\0\0\0IDAT", 8);
  if (!Deflate(buffers, png)) return std::nullopt;
  FinishChunk(png, start, std::uint32_t(png.size() - start - 8));
  start = png.size();
  png.append("\0\0\0\0IEND", 8);
  FinishChunk(png, start, 0);
  return png;
}

}  // namespace host
