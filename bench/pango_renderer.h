// The same runs through Pango and cairo, as fast as they go: every run's layout is made once
// (text, face, weight, slant, underline), and a pass restores the white under what the last
// pass inked (under KeepRule::kKeep only what the surface would clear, keep_rule.h) and shows
// each layout turned about its pen, the pen moving along the turned baseline as the control
// moves it. Cairo keeps the rotated glyphs between passes. This is the
// other yardstick: a mature text stack doing the least it can for the caption.
#pragma once

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "demo_runs.h"
#include "keep_rule.h"

namespace scrivet_bench {

struct PangoRun {
  PangoLayout* layout = nullptr;
  PangoLayoutLine* line = nullptr;  // the layout's one line, shown without the layout around it
  double baseline = 0;              // pixels below the top
  double advance = 0;               // pixels
  PangoRectangle ink{};             // of the line, from its origin on the baseline
  double red = 0, green = 0, blue = 0;
};

class PangoRenderer {
 public:
  explicit PangoRenderer(KeepRule rule)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)),
        cairo_(cairo_create(surface_)),
        rule_(rule),
        inked_(rule) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cairo_, options);
    cairo_font_options_destroy(options);
    cairo_set_source_rgb(cairo_, 1, 1, 1);
    cairo_paint(cairo_);
    credit_ = Make(u"Made with the Scrivet control", 400, false, false, 12 / 255.0, 0, 0);
    for (const scrivet_bench::DemoRun& run : scrivet_bench::kSampleRuns) {
      const bool demo = run.text == u"demo!";
      sample_.push_back(Make(run.text, run.weight, run.italic != 0, run.underline != 0,
                             demo ? 1.0 : 12 / 255.0, 0, demo ? 1.0 : 0));
    }
  }
  ~PangoRenderer() {
    g_object_unref(credit_.layout);
    for (PangoRun& run : sample_) g_object_unref(run.layout);
    cairo_destroy(cairo_);
    cairo_surface_destroy(surface_);
  }
  PangoRenderer(const PangoRenderer&) = delete;
  PangoRenderer& operator=(const PangoRenderer&) = delete;

  void Pass(int tick, int repeats) {
    cairo_surface_flush(surface_);
    inked_.Begin(Clearer());
    cairo_surface_mark_dirty(surface_);
    Show(credit_, 0, 0, 3000, 90.0);
    const double angle = 20.0 * tick;
    for (int r = 0; r < repeats; ++r) {
      float x = 1537.5f;
      float y = 1680;
      double line_start_x = x;
      for (const PangoRun& run : sample_) {
        Show(run, tick, x, y, angle);
        const double a = angle * kRadiansPerDegree;
        const double w = run.advance * kTwipsPerPixel;
        x = static_cast<float>(w * std::cos(a) + line_start_x);
        y = static_cast<float>(y - w * std::sin(a));
        line_start_x = std::nearbyint(x);
      }
    }
    cairo_surface_flush(surface_);
    inked_.End(Clearer());
    cairo_surface_mark_dirty(surface_);
  }

  // The pass shown over a white surface, as if nothing had been shown before: what Pass must
  // leave.
  void Fresh(int tick, int repeats) {
    cairo_surface_flush(surface_);
    ClearBox(Box{0, 0, kWidth, kHeight});
    cairo_surface_mark_dirty(surface_);
    inked_ = InkedRuns(rule_);
    Pass(tick, repeats);
  }

  // The pixels, premultiplied ARGB, row after row without padding.
  bool SamePixels(const PangoRenderer& other) const {
    const int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* a = cairo_image_surface_get_data(surface_);
    const unsigned char* b = cairo_image_surface_get_data(other.surface_);
    for (int y = 0; y < kHeight; ++y) {
      if (std::memcmp(a + y * stride, b + y * stride, std::size_t(kWidth) * 4) != 0) return false;
    }
    return true;
  }

  void Save(const char* file) { cairo_surface_write_to_png(surface_, file); }
  cairo_surface_t* Surface() const { return surface_; }

 private:
  PangoRun Make(std::u16string_view text, int weight, bool italic, bool underline, double red,
                double green, double blue) {
    PangoRun run;
    run.layout = pango_cairo_create_layout(cairo_);
    run.red = red;
    run.green = green;
    run.blue = blue;
    std::string utf8;
    for (char16_t c : text) utf8 += static_cast<char>(c);  // the runs are ASCII
    pango_layout_set_text(run.layout, utf8.c_str(), -1);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, "Arial");
    pango_font_description_set_absolute_size(font, 13 * PANGO_SCALE);
    pango_font_description_set_weight(font, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(font, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(run.layout, font);
    pango_font_description_free(font);
    if (underline) {
      PangoAttrList* attributes = pango_attr_list_new();
      pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      pango_layout_set_attributes(run.layout, attributes);
      pango_attr_list_unref(attributes);
    }
    int width = 0;
    pango_layout_get_size(run.layout, &width, nullptr);
    run.advance = double(width) / PANGO_SCALE;
    run.line = pango_layout_get_line_readonly(run.layout, 0);
    pango_layout_line_get_pixel_extents(run.line, &run.ink, nullptr);
    run.baseline = double(pango_layout_get_baseline(run.layout)) / PANGO_SCALE;
    return run;
  }

  void Show(const PangoRun& run, int angle_index, float x_twips, float y_twips, double angle) {
    cairo_save(cairo_);
    cairo_translate(cairo_, x_twips / kTwipsPerPixel, y_twips / kTwipsPerPixel);
    cairo_rotate(cairo_, -angle * kRadiansPerDegree);
    // The leftovers this run meets are cleared straight into the pixels, which cairo is told
    // of before it draws there.
    bool cleared = false;
    const bool kept =
        inked_.Draw(RunKey{&run, angle_index, x_twips, y_twips}, InkBox(run), [&](const Box& box) {
          if (!cleared) cairo_surface_flush(surface_);
          cleared = true;
          ClearBox(box);
        });
    if (cleared) cairo_surface_mark_dirty(surface_);
    if (!kept) {
      cairo_move_to(cairo_, 0, run.baseline);
      cairo_set_source_rgb(cairo_, run.red, run.green, run.blue);
      pango_cairo_show_layout_line(cairo_, run.line);
    }
    cairo_restore(cairo_);
  }

  // The ink extents of the line, turned onto the surface and widened by a pixel for the
  // antialiased edge, are what the next pass clears.
  Box InkBox(const PangoRun& run) const {
    double left = kWidth, top = kHeight, right = 0, bottom = 0;
    for (const int x : {run.ink.x, run.ink.x + run.ink.width}) {
      for (const int y : {run.ink.y, run.ink.y + run.ink.height}) {
        double dx = x, dy = y + run.baseline;
        cairo_user_to_device(cairo_, &dx, &dy);
        left = std::min(left, dx);
        right = std::max(right, dx);
        top = std::min(top, dy);
        bottom = std::max(bottom, dy);
      }
    }
    return Box{std::max(0, int(std::floor(left)) - 1), std::max(0, int(std::floor(top)) - 1),
               std::min(kWidth, int(std::ceil(right)) + 1),
               std::min(kHeight, int(std::ceil(bottom)) + 1)};
  }

  // Restores the white in a box.
  struct WhiteOut {
    PangoRenderer* renderer;
    void operator()(const Box& box) const { renderer->ClearBox(box); }
  };
  WhiteOut Clearer() { return WhiteOut{this}; }
  void ClearBox(const Box& box) {
    auto* const pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_));
    const int stride = cairo_image_surface_get_stride(surface_) / 4;
    for (int y = box.top; y < box.bottom; ++y) {
      std::fill(pixels + y * stride + box.left, pixels + y * stride + box.right, 0xFFFFFFFFu);
    }
  }

  cairo_surface_t* surface_;
  cairo_t* cairo_;
  PangoRun credit_;
  std::vector<PangoRun> sample_;
  KeepRule rule_;
  InkedRuns inked_;
};

}  // namespace scrivet_bench
