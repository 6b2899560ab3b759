// The yardstick for batch mode (bench/batch.py): the demonstration's captions through Pango and
// cairo in one process, each on a fresh surface with fresh layouts, each written to its own PNG
// file, as scrivet-render --batch writes them one a line.
//
//     pango_batch LINES FOLDER [ENCODER]
//
// ENCODER is "ours" (the default: the platform's own PNG writer, the settings scrivet-render
// uses) or "zlib-rle" (libspng through zlib, unfiltered rows, run-length strategy at level 1: the
// settings scrivet-render used before libdeflate).
#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "pango_renderer.h"
#include "picture/png_writer.h"
#include "zlib_rle_png.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pango_batch LINES FOLDER [ours|zlib-rle]\n");
    return 2;
  }
  const long lines = std::atol(argv[1]);
  const std::string folder = argv[2];
  const bool zlib_rle = argc > 3 && std::string(argv[3]) == "zlib-rle";
  for (long i = 0; i < lines; ++i) {
    scrivet_bench::PangoRenderer renderer(scrivet_bench::KeepRule::kFullRepaint);
    renderer.Fresh(int(i % 18) + 1, 1);
    cairo_surface_t* surface = renderer.Surface();
    const QImage image(
        cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
        cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface),
        QImage::Format_ARGB32_Premultiplied);
    const std::optional<QByteArray> png =
        zlib_rle ? scrivet_bench::ZlibRlePng(image) : host::EncodePng(image);
    const std::string path = folder + "/p" + std::to_string(i) + ".png";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!png || !file ||
        std::fwrite(png->constData(), 1, std::size_t(png->size()), file) !=
            std::size_t(png->size())) {
      std::fprintf(stderr, "pango_batch: cannot write %s\n", path.c_str());
      return 1;
    }
    std::fclose(file);
  }
  return 0;
}
