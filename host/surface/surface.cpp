#include "surface/surface.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi/font_cache.h"
#include "gdi/handles.h"
#include "host/errors.h"
#include "picture/picture_image.h"

namespace host {
namespace {

[[noreturn]] void InvalidPropertyValue() {
  throw PlatformError(ErrorNumber::kInvalidPropertyValue, "Invalid property value");
}

QColor ToQColor(OleColor color) {
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The text without a copy, for the length of one call: the caches that keep a run's text make
// their own copy of it (gdi::OwnedCopy).
QString ToQString(std::u16string_view text) {
  return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()),
                              static_cast<qsizetype>(text.size()));
}

int ToPixels(float twips) {
  return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

// Calls `line` for every line of the text and `line_break` between two lines. A line ends at
// CR LF, and also at a lone CR or a lone LF: each of the three is one line break.
template <typename Line, typename Break>
void ForEachLine(const QString& text, Line line, Break line_break) {
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c != u'\r' && c != u'\n') continue;
    line(QStringView(text).mid(start, i - start).toString());
    line_break();
    if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    start = i + 1;
  }
  line(start == 0 ? text : QStringView(text).mid(start).toString());
}

float ToTwips(double pixels) {
  return static_cast<float>(pixels * kTwipsPerPixel);
}

// Whether a run can show on `area`: a generous extent of the run in its own frame, turned about
// the pen, meets it. Nothing of a run outside that extent can be visible. Its corners are
// turned by hand (a transform costs more here than the rest of a cached run's bookkeeping).
bool CanReach(const gdi::ResolvedFont& font, double pen_x, double pen_y, double advance,
              const QRectF& area) {
  const double h = font.height;
  const double c = font.cos_angle;
  const double s = font.sin_angle;
  double left = pen_x, right = pen_x, top = pen_y, bottom = pen_y;
  for (const double x : {-h, advance + h}) {
    for (const double y : {-h, 2 * h}) {
      // Counter-clockwise on the screen, whose y axis points down.
      const double turned_x = pen_x + x * c + y * s;
      const double turned_y = pen_y - x * s + y * c;
      left = std::min(left, turned_x);
      right = std::max(right, turned_x);
      top = std::min(top, turned_y);
      bottom = std::max(bottom, turned_y);
    }
  }
  return QRectF(QPointF(left, top), QPointF(right, bottom)).intersects(area);
}

}  // namespace

Surface::Surface()
    : ink_(ToPixels(kDefaultWidth), ToPixels(kDefaultHeight), QImage::Format_ARGB32_Premultiplied),
      selected_(gdi::kSurfaceFontObject) {
  ink_.fill(Qt::transparent);
  hdc_ = gdi::RegisterSurface(this);
}

Surface::~Surface() {
  EndInkPainter();
  gdi::UnregisterSurface(hdc_);
}

QPainter& Surface::InkPainter() {
  if (!ink_painter_) {
    ink_painter_.emplace(&ink_);
    // Run images are blended at whole pixels, so no smooth image transform is wanted; with it,
    // Qt 6.4 blends a tall image (a turned line of text) through its thread pool, and waking
    // the pool costs a hundred microseconds a pass.
    ink_painter_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  }
  return *ink_painter_;
}

void Surface::EndInkPainter() {
  ink_painter_.reset();
  ink_copies_ = false;
}

void Surface::Changed() {
  drawing_stale_ = true;
  if (changed_) changed_();
}

void Surface::Cls() {
  if (!inked_.empty()) {
    // Transparent is all bits zero in the premultiplied format: the rows are zeroed in place,
    // which for a few small rectangles is many times cheaper than a painter's fill. The painter
    // keeps drawing into the same pixels; only a shared image would move them on write.
    if (!ink_.isDetached()) EndInkPainter();
    uchar* const bits = ink_.bits();
    const qsizetype stride = ink_.bytesPerLine();
    for (const QRect& area : inked_) {
      uchar* row = bits + area.top() * stride + area.left() * 4;
      const std::size_t bytes = std::size_t(area.width()) * 4;
      for (int rows = area.height(); rows > 0; --rows, row += stride) std::memset(row, 0, bytes);
    }
    inked_.clear();
  }
  Changed();
}

void Surface::MarkInked(QRect area) {
  area &= ink_.rect();
  if (area.isEmpty()) return;
  for (const QRect& inked : inked_) {
    if (inked.contains(area)) return;  // the same run painted again at the same place
  }
  if (inked_.size() == kMaxInkedRects) {
    for (const QRect& inked : inked_) area |= inked;
    inked_.clear();
  }
  inked_.push_back(area);
}

Hgdiobj Surface::SelectFontObject(Hgdiobj object, const gdi::ResolvedFont* font) {
  const Hgdiobj before = selected_;
  selected_ = object;
  selected_font_ = font;
  selected_font_deletions_ = gdi::FontDeletions();
  return before;
}

const gdi::ResolvedFont& Surface::CurrentFont() const {
  if (selected_font_deletions_ != gdi::FontDeletions()) {
    selected_font_ = gdi::FontOfObject(selected_);
    selected_font_deletions_ = gdi::FontDeletions();
  }
  if (selected_font_) return *selected_font_;
  // No live font object is selected: the font description decides.
  gdi::FontKey key;
  const double pixels = font_.Size() * kSurfaceDpi / 72.0;
  key.numbers[gdi::kHeight] = -std::max(1, static_cast<int>(std::lround(pixels)));
  key.numbers[gdi::kWeight] = font_.Bold() ? 700 : 400;
  key.numbers[gdi::kItalic] = font_.Italic() ? -1 : 0;
  key.numbers[gdi::kUnderline] = font_.Underline() ? -1 : 0;
  key.numbers[gdi::kStrikeOut] = font_.Strikethrough() ? -1 : 0;
  key.numbers[gdi::kCharSet] = 1;
  key.face = QString::fromStdU16String(font_.Name()).toStdString();
  description_font_ = gdi::ResolveFont(key);
  return *description_font_;
}

float Surface::TextWidth(std::u16string_view text) const {
  if (text.empty()) return 0;  // the render pass measures an empty run at every turned tag
  const gdi::ResolvedFont& font = CurrentFont();
  if (font.serial == last_line_serial_ && text == last_line_) return ToTwips(last_line_advance_);
  double widest = 0;
  ForEachLine(
      ToQString(text), [&](const QString& line) { widest = std::max(widest, Advance(font, line)); },
      [] {});
  return ToTwips(widest);
}

float Surface::TextHeight(std::u16string_view text) const {
  const gdi::ResolvedFont& font = CurrentFont();
  int lines = 0;
  ForEachLine(
      ToQString(text), [&](const QString&) { ++lines; }, [] {});
  return ToTwips(font.height * lines);
}

void Surface::Print(std::u16string_view text) {
  const gdi::ResolvedFont& font = CurrentFont();
  const float line_height = ToTwips(font.height);
  ForEachLine(
      ToQString(text), [&](const QString& line) { PrintLine(font, line, x_, y_); },
      [&] {
        x_ = 0;
        y_ += line_height;
      });
  Changed();
}

void Surface::PrintLine(const gdi::ResolvedFont& font, const QString& text, float x, float y) {
  if (text.isEmpty()) return;
  const double pen_x = double(x) / kTwipsPerPixel;
  const double pen_y = double(y) / kTwipsPerPixel;
  double advance = 0;
  if (text.size() <= gdi::kPieceLength) {
    advance = PaintShortLine(font, text, pen_x, pen_y);
    // The render pass measures the run it has just printed to move the pen along a turned
    // baseline: the line is remembered with its advance.
    last_line_serial_ = font.serial;
    last_line_.assign(reinterpret_cast<const char16_t*>(text.constData()),
                      std::size_t(text.size()));
    last_line_advance_ = advance;
  } else {
    // A long line is painted piece by piece, each piece only when it can reach the surface.
    const double dx = font.cos_angle;
    const double dy = -font.sin_angle;
    for (qsizetype from = 0; from < text.size();) {
      const qsizetype length = gdi::PieceLength(text, from);
      const QString piece = text.mid(from, length);
      const double piece_advance = font.metrics.horizontalAdvance(piece);
      PaintPiece(font, piece, pen_x + advance * dx, pen_y + advance * dy, piece_advance);
      advance += piece_advance;
      from += length;
    }
  }
  x_ = x + ToTwips(advance);
}

Surface::Phase Surface::PhaseOf(double pen_x, double pen_y) {
  const double floor_x = std::floor(pen_x);
  const double floor_y = std::floor(pen_y);
  Phase phase{static_cast<int>(floor_x), static_cast<int>(floor_y),
              static_cast<int>(std::lround((pen_x - floor_x) * gdi::kPhases)),
              static_cast<int>(std::lround((pen_y - floor_y) * gdi::kPhases))};
  if (phase.x == gdi::kPhases) phase.x = 0, ++phase.base_x;
  if (phase.y == gdi::kPhases) phase.y = 0, ++phase.base_y;
  return phase;
}

double Surface::PaintShortLine(const gdi::ResolvedFont& font, const QString& text, double pen_x,
                               double pen_y) {
  // A run painted before is found by one lookup, which gives its advance as well. Drawing it
  // wherever it lies is exact: what falls off the surface is clipped.
  if (!ink_.isNull() && gdi::CachesEnabled()) {
    const Phase phase = PhaseOf(pen_x, pen_y);
    if (const gdi::RunImage* run =
            gdi::FindRunImage(font, text, ToQColor(fore_color_).rgb(), phase.x, phase.y)) {
      DrawRunImage(*run, phase);
      return run->advance;
    }
  }
  const double advance = gdi::Advance(font, text);
  PaintPiece(font, text, pen_x, pen_y, advance);
  return advance;
}

void Surface::DrawRunImage(const gdi::RunImage& run, const Phase& phase) {
  if (run.image.isNull()) return;  // a run without ink: blanks
  const QRect area(QPoint(phase.base_x + run.offset.x(), phase.base_y + run.offset.y()),
                   run.image.size());
  if (!area.intersects(ink_.rect())) return;
  // Over pixels without ink (transparent, all bits zero) blending gives the run's own pixels:
  // Qt then copies its rows, which costs a fraction of blending them.
  const bool onto_clear = std::none_of(inked_.begin(), inked_.end(),
                                       [&](const QRect& inked) { return inked.intersects(area); });
  QPainter& painter = InkPainter();
  SetInkCopies(onto_clear);
  painter.drawImage(area.topLeft(), run.image);
  MarkInked(area);
}

void Surface::SetInkCopies(bool copies) {
  if (copies == ink_copies_) return;
  InkPainter().setCompositionMode(copies ? QPainter::CompositionMode_Source
                                         : QPainter::CompositionMode_SourceOver);
  ink_copies_ = copies;
}

void Surface::PaintPiece(const gdi::ResolvedFont& font, const QString& text, double pen_x,
                         double pen_y, double advance) {
  if (ink_.isNull()) return;
  const QRectF area(0, 0, ink_.width(), ink_.height());
  // A run whose pen lies on the surface is visible (or blank); any other is painted only when
  // its extent can reach the surface.
  const bool pen_on_surface =
      pen_x >= 0 && pen_y >= 0 && pen_x < ink_.width() && pen_y < ink_.height();
  if (!pen_on_surface && !CanReach(font, pen_x, pen_y, advance, area)) return;

  if (gdi::CachesEnabled()) {
    const Phase phase = PhaseOf(pen_x, pen_y);
    const auto run =
        gdi::CachedRunImage(font, text, ToQColor(fore_color_).rgb(), phase.x, phase.y, advance);
    if (run) {
      DrawRunImage(*run, phase);
      return;
    }
  }
  SetInkCopies(false);
  gdi::PaintRun(InkPainter(), font, QPointF(pen_x, pen_y), text, ToQColor(fore_color_), advance);
  // A run painted directly is rare (caches off, very long or very large runs), and its ink may
  // reach past any extent worked out here: the next Cls clears everything.
  MarkInked(ink_.rect());
}

bool Surface::SetWidth(float twips) {
  if (!(twips >= 0 && twips <= kMaxSide)) InvalidPropertyValue();
  if (twips == width_) return false;
  Resize(twips, height_);
  return true;
}

bool Surface::SetHeight(float twips) {
  if (!(twips >= 0 && twips <= kMaxSide)) InvalidPropertyValue();
  if (twips == height_) return false;
  Resize(width_, twips);
  return true;
}

void Surface::Resize(float width, float height) {
  width_ = width;
  height_ = height;
  const QSize size(ToPixels(width), ToPixels(height));
  if (size != ink_.size()) {
    EndInkPainter();
    QImage resized(size, QImage::Format_ARGB32_Premultiplied);
    if (!resized.isNull()) {
      resized.fill(Qt::transparent);
      if (!ink_.isNull()) {
        QPainter painter(&resized);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, ink_);
      }
    }
    ink_ = std::move(resized);
    for (QRect& inked : inked_) inked &= ink_.rect();
    std::erase_if(inked_, [](const QRect& inked) { return inked.isEmpty(); });
  }
  Changed();
}

void Surface::SetBackColor(OleColor color) {
  if (color > 0xFFFFFF) InvalidPropertyValue();
  back_color_ = color;
  Changed();
}

void Surface::SetForeColor(OleColor color) {
  if (color > 0xFFFFFF) InvalidPropertyValue();
  fore_color_ = color;
}

void Surface::SetBorderStyle(std::int16_t style) {
  if (style != 0 && style != 1) InvalidPropertyValue();
  border_style_ = style;
  Changed();
}

void Surface::SetPicture(const Picture& picture) {
  picture_ = picture;
  Changed();
}

const QImage& Surface::Drawing() const {
  if (drawing_stale_ || drawing_.size() != ink_.size()) {
    if (drawing_.size() != ink_.size()) {
      drawing_ = QImage(ink_.size(), QImage::Format_ARGB32_Premultiplied);
    }
    if (!drawing_.isNull()) {
      drawing_.fill(ToQColor(back_color_));
      QPainter painter(&drawing_);
      if (!picture_.IsEmpty() && picture_.image()) {
        painter.drawImage(0, 0, picture_.image()->pixels);
      }
      painter.drawImage(0, 0, ink_);
    }
    drawing_stale_ = false;
  }
  return drawing_;
}

QImage Surface::Composed() const {
  QImage composed = Drawing().copy();
  if (!composed.isNull()) {
    QPainter painter(&composed);
    PaintBorder(painter);
  }
  return composed;
}

void Surface::PaintTo(QPainter& painter) const {
  painter.drawImage(0, 0, Drawing());
  PaintBorder(painter);
}

void Surface::PaintBorder(QPainter& painter) const {
  if (border_style_ != 1 || ink_.isNull()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(0, 0, ink_.width() - 1, ink_.height() - 1);
  painter.restore();
}

}  // namespace host
