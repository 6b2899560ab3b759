// The PDF writer, in a module of its own: cairo writes the document and Pango shapes its text,
// and only a program that writes a PDF loads them, whose start-up every other program would pay.
// cairo keeps the text each stretch of glyphs stands for: Qt's PDF writer maps a glyph back only
// through the font's character map, which loses conjuncts, reordered vowels and every emoji.
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/export.h"
#include "surface/replay_canvas.h"

namespace {

using host::DocumentItem;
using host::gdi::DocumentPiece;
using host::gdi::DocumentRun;

template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;
void UnrefObject(void* object) {
  g_object_unref(object);
}
using OwnedObject = Owned<void, UnrefObject>;

// The side, in pixels, of the clip that shows a stand-in glyph: far too small to see, but wider
// than the smallest step of cairo's coordinates (1/256 of a point), which would leave nothing.
constexpr double kSpeck = 0.02;

void SetColour(cairo_t* cr, const QColor& colour) {
  cairo_set_source_rgba(cr, colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF());
}

// A cairo image of the image's pixels, which the caller destroys (in an error state when none can
// be made: cairo then draws nothing of it). Qt's premultiplied ARGB is cairo's ARGB32, word for
// word; the pixels are copied into an image of cairo's own, which the document may hold on to
// until it is finished.
cairo_surface_t* CairoImage(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  cairo_surface_t* pixels =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, argb.width(), argb.height());
  if (cairo_surface_status(pixels) != CAIRO_STATUS_SUCCESS) return pixels;
  cairo_surface_flush(pixels);
  unsigned char* rows = cairo_image_surface_get_data(pixels);
  const int stride = cairo_image_surface_get_stride(pixels);
  for (int y = 0; y < argb.height(); ++y) {
    std::memcpy(rows + std::ptrdiff_t(y) * stride, argb.constScanLine(y),
                std::size_t(argb.width()) * 4);
  }
  cairo_surface_mark_dirty(pixels);
  return pixels;
}

// Paints the image with its top-left at the origin, in the rectangle given.
void PaintImage(cairo_t* cr, const QImage& image, const QRectF& placed) {
  if (image.isNull() || placed.isEmpty()) return;
  cairo_surface_t* pixels = CairoImage(image);
  cairo_save(cr);
  cairo_translate(cr, placed.x(), placed.y());
  cairo_scale(cr, placed.width() / image.width(), placed.height() / image.height());
  cairo_set_source_surface(cr, pixels, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(pixels);
}

Owned<PangoFontDescription, pango_font_description_free> Description(const DocumentRun& run) {
  Owned<PangoFontDescription, pango_font_description_free> description(
      pango_font_description_new());
  pango_font_description_set_family(description.get(), run.family.constData());
  pango_font_description_set_absolute_size(description.get(), run.pixel_size * PANGO_SCALE);
  pango_font_description_set_weight(description.get(), PangoWeight(run.weight));
  pango_font_description_set_style(description.get(),
                                   run.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

// The glyph that stands for an emoji's text, drawn clipped to nothing visible: the run face's
// full stop, whose ink (a glyph without any is left out of the document) lies where the clip is.
struct StandIn {
  cairo_scaled_font_t* font = nullptr;
  unsigned long glyph = 0;
  ~StandIn() {
    if (font) cairo_scaled_font_destroy(font);
  }
};

bool LoadStandIn(PangoContext* context, const PangoFontDescription* description,
                 StandIn& stand_in) {
  PangoFont* font = pango_context_load_font(context, description);
  if (!font) return false;
  cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  const bool found =
      scaled &&
      cairo_scaled_font_text_to_glyphs(scaled, 0, 0, ".", 1, &glyphs, &count, nullptr, nullptr,
                                       nullptr) == CAIRO_STATUS_SUCCESS &&
      count == 1;
  if (found) {
    stand_in.glyph = glyphs[0].index;
    stand_in.font = cairo_scaled_font_reference(scaled);
  }
  cairo_glyph_free(glyphs);
  g_object_unref(font);
  return found;
}

// The emoji's text on the stand-in glyph. Two glyphs, so that the text is the span's own
// (ActualText) and never becomes what the glyph stands for wherever else it is used; the first
// at the emoji's start and the last ending at its end, so that a reader sees no gap beside it.
void ShowStandIn(cairo_t* cr, const StandIn& stand_in, const DocumentPiece& piece,
                 double baseline) {
  cairo_save(cr);
  cairo_set_scaled_font(cr, stand_in.font);
  cairo_glyph_t glyphs[] = {{stand_in.glyph, piece.left, baseline},
                            {stand_in.glyph, piece.left, baseline}};
  cairo_text_extents_t ink;  // from the glyph's origin
  cairo_glyph_extents(cr, glyphs, 1, &ink);
  glyphs[1].x = std::max(piece.left, piece.left + piece.advance - ink.x_advance);
  for (const cairo_glyph_t& glyph : glyphs) {
    cairo_rectangle(cr, glyph.x + ink.x_bearing + ink.width / 2,
                    glyph.y + ink.y_bearing + ink.height / 2, kSpeck, kSpeck);
  }
  cairo_clip(cr);
  const cairo_text_cluster_t cluster{int(piece.text.size()), 2};
  cairo_show_text_glyphs(cr, piece.text.constData(), int(piece.text.size()), glyphs, 2, &cluster, 1,
                         cairo_text_cluster_flags_t(0));
  cairo_restore(cr);
}

// The clusters of right-to-left glyphs, in the glyphs' order (from Pango's log clusters), and
// their text in that same order: each glyph then carries its own cluster's characters, shown
// where the glyph is, and a reader puts the clusters back into the text's order as it does for
// any right-to-left text.
struct VisualClusters {
  QByteArray text;
  std::vector<cairo_text_cluster_t> clusters;
};

VisualClusters InGlyphOrder(const PangoGlyphString* shaped, const char* text, int bytes) {
  std::vector<int> sorted(shaped->log_clusters, shaped->log_clusters + shaped->num_glyphs);
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  VisualClusters visual;
  for (int i = 0; i < shaped->num_glyphs; ++i) {
    const int start = shaped->log_clusters[i];
    if (i > 0 && start == shaped->log_clusters[i - 1]) {
      ++visual.clusters.back().num_glyphs;
      continue;
    }
    const auto next = std::upper_bound(sorted.begin(), sorted.end(), start);
    const int end = next == sorted.end() ? bytes : *next;
    visual.text.append(text + start, end - start);
    visual.clusters.push_back({end - start, 1});
  }
  return visual;
}

// The piece's glyphs, shaped by Pango in its face, from its cell's start; every stretch of them
// carries its text.
void ShowGlyphs(cairo_t* cr, PangoContext* pango, const PangoFontDescription* description,
                const DocumentRun& run, const DocumentPiece& piece) {
  cairo_save(cr);
  cairo_translate(cr, piece.left, 0);
  // Qt stretches a font of a given width; the glyphs here are stretched alike.
  if (run.stretch != 100) cairo_scale(cr, run.stretch / 100.0, 1);
  pango_cairo_update_context(cr, pango);
  OwnedObject layout_object(pango_layout_new(pango));
  auto* layout = static_cast<PangoLayout*>(layout_object.get());
  Owned<PangoFontDescription, pango_font_description_free> face(
      pango_font_description_copy(description));
  if (!piece.family.isEmpty()) pango_font_description_set_family(face.get(), piece.family);
  pango_layout_set_font_description(layout, face.get());
  pango_layout_set_text(layout, piece.text.constData(), int(piece.text.size()));
  pango_layout_set_single_paragraph_mode(layout, TRUE);  // a run is one line, whatever it holds
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  double x = 0;
  for (GSList* item = line ? line->runs : nullptr; item; item = item->next) {
    const auto* glyph_item = static_cast<PangoGlyphItem*>(item->data);
    const PangoGlyphString* shaped = glyph_item->glyphs;
    std::vector<cairo_glyph_t> glyphs;
    bool complete = true;
    for (int i = 0; i < shaped->num_glyphs; ++i) {
      const PangoGlyphInfo& info = shaped->glyphs[i];
      if (info.glyph == PANGO_GLYPH_EMPTY || (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG)) {
        complete = false;
      } else {
        glyphs.push_back({info.glyph, x + double(info.geometry.x_offset) / PANGO_SCALE,
                          run.ascent + double(info.geometry.y_offset) / PANGO_SCALE});
      }
      x += double(info.geometry.width) / PANGO_SCALE;
    }
    const char* text = piece.text.constData() + glyph_item->item->offset;
    const int bytes = glyph_item->item->length;
    cairo_scaled_font_t* scaled =
        pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(glyph_item->item->analysis.font));
    if (!scaled || bytes <= 0 || glyphs.empty()) continue;
    cairo_set_scaled_font(cr, scaled);
    if (glyph_item->item->analysis.level % 2 == 1 && complete) {
      const VisualClusters visual = InGlyphOrder(shaped, text, bytes);
      cairo_show_text_glyphs(cr, visual.text.constData(), int(visual.text.size()), glyphs.data(),
                             int(glyphs.size()), visual.clusters.data(),
                             int(visual.clusters.size()), cairo_text_cluster_flags_t(0));
    } else {
      // One cluster for the whole stretch: its text is copied back as it is, however its glyphs
      // (conjuncts, ligatures, reordered vowels) map onto its characters.
      const cairo_text_cluster_t cluster{bytes, int(glyphs.size())};
      cairo_show_text_glyphs(cr, text, bytes, glyphs.data(), int(glyphs.size()), &cluster, 1,
                             cairo_text_cluster_flags_t(0));
    }
  }
  cairo_restore(cr);
}

// The run with its decorations: the cell's top-left at the pen, turned about the pen.
void PaintRun(cairo_t* cr, PangoFontMap* fonts, const DocumentRun& run) {
  cairo_save(cr);
  cairo_translate(cr, run.pen.x(), run.pen.y());
  if (run.angle_degrees != 0) cairo_rotate(cr, -run.angle_degrees * M_PI / 180.0);
  SetColour(cr, run.colour);
  OwnedObject context(pango_font_map_create_context(fonts));
  auto* pango = static_cast<PangoContext*>(context.get());
  pango_cairo_update_context(cr, pango);
  Owned<cairo_font_options_t, cairo_font_options_destroy> options(cairo_font_options_create());
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(pango, options.get());
  const auto description = Description(run);
  StandIn stand_in;
  bool has_stand_in = false;
  for (const DocumentPiece& piece : run.pieces) {
    if (!piece.emoji) {
      ShowGlyphs(cr, pango, description.get(), run, piece);
      continue;
    }
    // A picture of the document's own: left to cairo, the writer would rasterise colour glyphs
    // itself, together with every piece of text drawn before them under their (generous)
    // extents, which would then be text no more. A picture carries no text, and cairo has no
    // invisible text: the text goes on a stand-in glyph clipped to a speck of its ink.
    PaintImage(cr, piece.picture, piece.placed);
    SetColour(cr, run.colour);
    if (!has_stand_in) has_stand_in = LoadStandIn(pango, description.get(), stand_in);
    if (has_stand_in) ShowStandIn(cr, stand_in, piece, run.ascent);
  }
  // The decorations follow the rotated baseline: they are drawn in the run's own frame.
  for (const QRectF& stroke : run.decorations) {
    cairo_rectangle(cr, stroke.x(), stroke.y(), stroke.width(), stroke.height());
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void Paint(cairo_t* cr, PangoFontMap* fonts, const DocumentItem& item) {
  switch (item.kind) {
    case DocumentItem::Kind::kClip:
      cairo_save(cr);
      cairo_rectangle(cr, item.rect.x(), item.rect.y(), item.rect.width(), item.rect.height());
      cairo_clip(cr);
      break;
    case DocumentItem::Kind::kUnclip:
      cairo_restore(cr);
      break;
    case DocumentItem::Kind::kFill:
      SetColour(cr, item.colour);
      cairo_rectangle(cr, item.rect.x(), item.rect.y(), item.rect.width(), item.rect.height());
      cairo_fill(cr);
      break;
    case DocumentItem::Kind::kImage:
      PaintImage(cr, item.image, QRectF(0, 0, item.image.width(), item.image.height()));
      break;
    case DocumentItem::Kind::kRun:
      PaintRun(cr, fonts, item.run);
      break;
  }
}

cairo_status_t AppendTo(void* bytes, const unsigned char* data, unsigned int length) {
  static_cast<QByteArray*>(bytes)->append(reinterpret_cast<const char*>(data), qsizetype(length));
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Writes the items into `out` as a one-page PDF document of `width` x `height` points, each of
// the items' pixels `points` points and the page's top-left at (`origin_x`, `origin_y`) points of
// the whole drawing; false with the reason in `why` when cairo fails. The document is dated now
// (WithSourceDate rewrites the date).
extern "C" SCRIVET_PLATFORM_EXPORT bool ScrivetWritePdf(const std::vector<DocumentItem>* items,
                                                        double width, double height,
                                                        double origin_x, double origin_y,
                                                        double points, QByteArray* out,
                                                        std::string* why) {
  cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(AppendTo, out, width, height);
  cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATOR, "Scrivet");
  cairo_t* cr = cairo_create(pdf);
  cairo_translate(cr, -origin_x, -origin_y);
  cairo_scale(cr, points, points);
  // A font map of the document's own, whose fonts go with it: Pango's shared one would keep
  // them for the process.
  OwnedObject fonts(pango_cairo_font_map_new());
  for (const DocumentItem& item : *items) {
    Paint(cr, static_cast<PangoFontMap*>(fonts.get()), item);
  }
  cairo_destroy(cr);
  cairo_surface_finish(pdf);
  const cairo_status_t status = cairo_surface_status(pdf);
  cairo_surface_destroy(pdf);
  if (status == CAIRO_STATUS_SUCCESS) return true;
  *why = cairo_status_to_string(status);
  return false;
}
