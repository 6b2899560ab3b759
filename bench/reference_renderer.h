// The yardstick for a render pass: the least a renderer can do for the demonstration caption.
// Its image is the finished picture, a white 320 x 240 premultiplied image: a pass restores the
// white under what the last pass inked, as the surface clears only what it inked, and blends
// glyph masks that were rasterised once, at every angle the pass uses, for runs that were shaped
// once. Nothing is matched, shaped, measured or rasterised while it is timed; the pen moves along
// the turned baseline exactly as the control moves it. Under KeepRule::kKeep it leaves alone what
// the surface leaves alone (keep_rule.h); under kFullRepaint it clears all it inked and draws
// every run. A pass of the real surface, counted until its shown picture is up to date, is judged
// by how far it costs above this.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "demo_runs.h"
#include "keep_rule.h"

namespace scrivet_bench {

// One glyph (or an underline) rasterised at one angle: coverage bytes and the offset of their
// top-left from the glyph's origin on the baseline.
struct Mask {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
  QImage tinted;  // the same coverage in the run's colour, premultiplied, for Qt's own blending
};

inline Mask Rasterise(const QPainterPath& path, double angle_degrees, QRgb colour) {
  const QTransform turn = QTransform().rotate(-angle_degrees);
  const QPainterPath turned = turn.map(path);
  const QRectF bounds = turned.boundingRect();
  Mask mask;
  if (bounds.isEmpty()) return mask;
  mask.left = static_cast<int>(std::floor(bounds.left())) - 1;
  mask.top = static_cast<int>(std::floor(bounds.top())) - 1;
  mask.width = static_cast<int>(std::ceil(bounds.right())) - mask.left + 1;
  mask.height = static_cast<int>(std::ceil(bounds.bottom())) - mask.top + 1;
  QImage image(mask.width, mask.height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-mask.left, -mask.top);
    painter.fillPath(turned, QColor::fromRgb(colour));
  }
  mask.tinted = image;
  mask.coverage.resize(std::size_t(mask.width) * mask.height);
  for (int y = 0; y < mask.height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < mask.width; ++x) {
      mask.coverage[std::size_t(y) * mask.width + x] = static_cast<std::uint8_t>(qAlpha(line[x]));
    }
  }
  return mask;
}

// A run shaped once: its glyphs, their origins along the unturned baseline, its advance, and
// per angle the masks of its glyphs (and of its underline, last, when it has one).
struct ShapedRun {
  std::vector<double> origins;  // pixels from the run's start
  double advance = 0;           // pixels
  double ascent = 0;
  std::array<std::vector<Mask>, kAngles + 1> masks;  // index 0 is the upright credit angle
};

inline QFont RunFont(int weight, bool italic) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);  // 10 points at 96 pixels per inch, as the run fonts ask
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setItalic(italic);
  font.setKerning(false);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

inline ShapedRun Shape(std::u16string_view text, int weight, bool italic, bool underline,
                       QRgb colour, const std::vector<double>& angles) {
  const QRawFont raw = QRawFont::fromFont(RunFont(weight, italic));
  const QString string(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
  const QList<quint32> glyphs = raw.glyphIndexesForString(string);
  const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
  ShapedRun run;
  run.ascent = raw.ascent();
  std::vector<QPainterPath> paths;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    run.origins.push_back(run.advance);
    paths.push_back(raw.pathForGlyph(glyphs[i]));
    run.advance += advances[i].x();
  }
  if (underline) {
    const double line = std::max(1.0, raw.lineThickness());
    QPainterPath bar;
    bar.addRect(QRectF(0, raw.underlinePosition(), run.advance, line));
    run.origins.push_back(0);
    paths.push_back(bar);
  }
  for (std::size_t a = 0; a < angles.size(); ++a) {
    for (std::size_t g = 0; g < paths.size(); ++g) {
      run.masks[a].push_back(Rasterise(paths[g], angles[a], colour));
    }
  }
  return run;
}

// source over: an opaque premultiplied colour at `alpha` coverage onto a premultiplied pixel.
inline std::uint32_t Blend(std::uint32_t colour, std::uint32_t pixel, std::uint32_t alpha) {
  const std::uint32_t rest = 255 - alpha;
  std::uint32_t rb = (colour & 0xFF00FF) * alpha + (pixel & 0xFF00FF) * rest;
  std::uint32_t ag = ((colour >> 8) & 0xFF00FF) * alpha + ((pixel >> 8) & 0xFF00FF) * rest;
  rb = ((rb + ((rb >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
  ag = (ag + ((ag >> 8) & 0xFF00FF) + 0x800080) & 0xFF00FF00;
  return rb | ag;
}

inline void BlendMask(std::uint32_t* pixels, const Mask& mask, int x0, int y0,
                      std::uint32_t colour) {
  const int left = std::max(0, x0 + mask.left);
  const int top = std::max(0, y0 + mask.top);
  const int right = std::min(kWidth, x0 + mask.left + mask.width);
  const int bottom = std::min(kHeight, y0 + mask.top + mask.height);
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* line = pixels + std::size_t(y) * kWidth;
    const std::uint8_t* coverage =
        mask.coverage.data() + std::size_t(y - y0 - mask.top) * mask.width - (x0 + mask.left);
    for (int x = left; x < right; ++x) {
      const std::uint32_t alpha = coverage[x];
      if (alpha == 0) continue;
      line[x] = alpha == 255 ? colour : Blend(colour, line[x], alpha);
    }
  }
}

// How the masks reach the image: a plain loop over their coverage, or Qt's (vectorised)
// source-over blending of the tinted images through a painter.
enum class Blending { kLoop, kPainter };

class ReferenceRenderer {
 public:
  explicit ReferenceRenderer(KeepRule rule)
      : image_(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied), rule_(rule), inked_(rule) {
    std::vector<double> angles{90.0};
    for (int i = 1; i <= kAngles; ++i) angles.push_back(std::fmod(20.0 * i, 360.0));
    credit_ = Shape(u"Made with the Scrivet control", 400, false, false, kRed, angles);
    for (const scrivet_bench::DemoRun& run : scrivet_bench::kSampleRuns) {
      const QRgb colour = run.text == u"demo!" ? kMagenta : kRed;
      sample_.push_back(
          Shape(run.text, run.weight, run.italic != 0, run.underline != 0, colour, angles));
    }
    pixels_ = reinterpret_cast<std::uint32_t*>(image_.bits());
    image_.fill(kWhite);
    painter_.begin(&image_);
  }

  // One pass at the angle of the tick (1 ... 18), the sample line painted `repeats` times.
  void Pass(int tick, int repeats, Blending blending) {
    blending_ = blending;
    inked_.Begin(Clearer());
    float x = 0;
    float y = 3000;
    PaintRun(credit_, 0, 90.0, x, y, kRed);
    const double angle = 20.0 * tick;
    for (int r = 0; r < repeats; ++r) {
      x = 1537.5f;
      y = 1680;
      double line_start_x = x;
      for (std::size_t i = 0; i < sample_.size(); ++i) {
        const std::uint32_t colour = i + 1 == sample_.size() ? kMagenta : kRed;
        PaintRun(sample_[i], tick, angle, x, y, colour);
        // The pen moves along the turned baseline from the run's start, as the control moves it.
        const double a = angle * kRadiansPerDegree;
        const double w = sample_[i].advance * kTwipsPerPixel;
        x = static_cast<float>(w * std::cos(a) + line_start_x);
        y = static_cast<float>(y - w * std::sin(a));
        line_start_x = std::nearbyint(x);
      }
    }
    inked_.End(Clearer());
  }

  // The pass drawn over a white image, as if nothing had been drawn before: what Pass must leave.
  void Fresh(int tick, int repeats, Blending blending) {
    ClearBox(Box{0, 0, kWidth, kHeight});
    inked_ = InkedRuns(rule_);
    Pass(tick, repeats, blending);
  }

  const QImage& image() const { return image_; }

 private:
  static constexpr std::uint32_t kWhite = 0xFFFFFFFF;    // the control's BackColor
  static constexpr std::uint32_t kRed = 0xFF0C0000;      // ForeColor 12: red 12, as ARGB
  static constexpr std::uint32_t kMagenta = 0xFFFF00FF;  // QBColor(13)

  void PaintRun(const ShapedRun& run, int angle_index, double angle, float x_twips, float y_twips,
                std::uint32_t colour) {
    const double a = angle * kRadiansPerDegree;
    const double dx = std::cos(a);
    const double dy = -std::sin(a);
    // The pen is the cell's top-left; the baseline lies one ascent below it in the run's frame.
    const double base_x = x_twips / kTwipsPerPixel + run.ascent * -dy;
    const double base_y = y_twips / kTwipsPerPixel + run.ascent * dx;
    const std::vector<Mask>& masks = run.masks[std::size_t(angle_index)];
    glyphs_.clear();
    Box box{kWidth, kHeight, 0, 0};
    for (std::size_t g = 0; g < masks.size(); ++g) {
      const double along = run.origins[g];
      const QPoint at(static_cast<int>(std::lround(base_x + along * dx)),
                      static_cast<int>(std::lround(base_y + along * dy)));
      glyphs_.push_back(at);
      if (masks[g].width == 0) continue;
      box.left = std::min(box.left, at.x() + masks[g].left);
      box.top = std::min(box.top, at.y() + masks[g].top);
      box.right = std::max(box.right, at.x() + masks[g].left + masks[g].width);
      box.bottom = std::max(box.bottom, at.y() + masks[g].top + masks[g].height);
    }
    box = Box{std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, kWidth),
              std::min(box.bottom, kHeight)};
    if (inked_.Draw(RunKey{&run, angle_index, x_twips, y_twips}, box, Clearer())) return;
    for (std::size_t g = 0; g < masks.size(); ++g) {
      const QPoint at = glyphs_[g];
      if (blending_ == Blending::kLoop) {
        BlendMask(pixels_, masks[g], at.x(), at.y(), colour);
      } else if (!masks[g].tinted.isNull()) {
        painter_.drawImage(at + QPoint(masks[g].left, masks[g].top), masks[g].tinted);
      }
    }
  }

  // Restores the white in a box.
  struct WhiteOut {
    ReferenceRenderer* renderer;
    void operator()(const Box& box) const { renderer->ClearBox(box); }
  };
  WhiteOut Clearer() { return WhiteOut{this}; }
  void ClearBox(const Box& box) {
    for (int y = box.top; y < box.bottom; ++y) {
      std::fill(pixels_ + std::size_t(y) * kWidth + box.left,
                pixels_ + std::size_t(y) * kWidth + box.right, kWhite);
    }
  }

  QImage image_;
  std::uint32_t* pixels_ = nullptr;
  QPainter painter_;
  Blending blending_ = Blending::kLoop;
  KeepRule rule_;
  InkedRuns inked_;
  std::vector<QPoint> glyphs_;  // where the run's glyphs lie, kept for its memory
  ShapedRun credit_;
  std::vector<ShapedRun> sample_;
};

}  // namespace scrivet_bench
