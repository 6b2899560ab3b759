#include "surface/surface.h"

#include "common/units.h"
#include "gdi/font_resolution.h"
#include "gdi/handles.h"
#include "gdi/run_raster.h"
#include "host/errors.h"
#include "picture/picture_image.h"
#include "surface/replay_canvas.h"

namespace host {
namespace {

[[noreturn]] void InvalidPropertyValue() {
  throw PlatformError(ErrorNumber::kInvalidPropertyValue, "Invalid property value");
}

}  // namespace

Surface::Surface()
    : ink_(QSize(TwipsToPixels(kDefaultWidth), TwipsToPixels(kDefaultHeight))),
      selected_(gdi::kSurfaceFontObject) {
  ink_.Follow(&shown_);
  hdc_ = gdi::RegisterSurface(this);
}

Surface::~Surface() {
  gdi::UnregisterSurface(hdc_);
}

void Surface::Changed() {
  if (changed_) changed_();
}

void Surface::Cls() {
  ink_.Clear();
  if (record_) record_->Clear();
  printed_since_cls_ = false;
  Changed();
}

void Surface::SetRecording(bool recording) {
  if (recording == (record_ != nullptr)) return;
  record_ = recording ? std::make_unique<DrawingRecord>() : nullptr;
  if (record_ && printed_since_cls_) record_->MarkIncomplete();
  printer_.SetRecord(record_.get());
}

Hgdiobj Surface::SelectFontObject(Hgdiobj object) {
  const Hgdiobj before = selected_;
  selected_ = object;
  return before;
}

const gdi::LazyFont& Surface::CurrentFont() const {
  // The selected object is looked up on every use (an index into the handle table): once it is
  // deleted, it names no font and the description decides.
  if (const gdi::LazyFont* font = gdi::FontOfObject(selected_)) return *font;
  // No live font object is selected: the font description decides.
  gdi::FontKey key = gdi::DescriptionFontKey(font_);
  if (!description_font_ || description_font_->key() != key)
    description_font_.emplace(std::move(key));
  return *description_font_;
}

float Surface::TextWidth(std::u16string_view text) const {
  if (text.empty()) return 0;  // the render pass measures an empty run at every turned tag
  return printer_.TextWidth(CurrentFont(), text);
}

float Surface::TextHeight(std::u16string_view text) const {
  return printer_.TextHeight(CurrentFont(), text);
}

void Surface::Print(std::u16string_view text) {
  if (text.empty()) {
    // Nothing to paint and no pen to move: the render pass prints the empty run before every
    // tag that follows another, and its font need not be resolved for it.
    Changed();
    return;
  }
  printed_since_cls_ = true;
  const Pen end = printer_.Print(ink_, CurrentFont(), text, ToQRgb(fore_color_), Pen{x_, y_});
  x_ = end.x;
  y_ = end.y;
  Changed();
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
  ink_.Resize(QSize(TwipsToPixels(width), TwipsToPixels(height)));
  Changed();
}

void Surface::SetBackColor(OleColor color) {
  if (color > 0xFFFFFF) InvalidPropertyValue();
  back_color_ = color;
  shown_.Invalidate();
  Changed();
}

void Surface::SetForeColor(OleColor color) {
  if (color > 0xFFFFFF) InvalidPropertyValue();
  fore_color_ = color;
}

void Surface::SetBorderStyle(std::int16_t style) {
  if (style != 0 && style != 1) InvalidPropertyValue();
  border_style_ = style;
  shown_.Invalidate();  // for a window to repaint the edges
  Changed();
}

void Surface::SetPicture(const Picture& picture) {
  picture_ = picture;
  shown_.Invalidate();
  Changed();
}

const QImage& Surface::Drawing() const {
  ink_.ClearLeftovers();
  ink_.FoldIfLong();
  const bool has_picture = !picture_.IsEmpty() && picture_.image();
  return shown_.Get(ink_, ToQColor(back_color_), has_picture ? &picture_.image()->pixels : nullptr);
}

QRect Surface::TakeChangedArea() {
  ink_.ClearLeftovers();
  return shown_.TakeChanged(ink_.Size());
}

QImage Surface::Ink() const {
  QImage image = Transparent();
  if (!image.isNull()) {
    QPainter painter(&image);
    ink_.BlendInto(painter, ink_.Rect());
  }
  return image;
}

QImage Surface::Transparent() const {
  ink_.ClearLeftovers();
  ink_.FoldIfLong();
  QImage image(ink_.Size(), QImage::Format_ARGB32_Premultiplied);
  if (!image.isNull()) image.fill(Qt::transparent);
  return image;
}

QImage Surface::Composed(Ground ground) const {
  if (ground == Ground::kTransparent) {
    // The same blending as over the background colour, over nothing: laid over that colour
    // later, the picture is the one the surface shows, but for rounding.
    QImage image = Transparent();
    if (image.isNull()) return image;
    QPainter painter(&image);
    if (!picture_.IsEmpty() && picture_.image()) {
      painter.drawImage(QPoint(0, 0), picture_.image()->pixels);
    }
    ink_.BlendInto(painter, ink_.Rect());
    PaintBorder(painter);
    return image;
  }
  // Without a border the drawing is what the surface shows: it is shared rather than copied (if
  // the copy is still alive at the surface's next write, that write copies the pixels).
  if (border_style_ != 1) {
    const QImage& drawing = Drawing();
    shown_.EndPainting();
    return drawing;
  }
  QImage composed = Drawing().copy();
  if (!composed.isNull()) {
    QPainter painter(&composed);
    PaintBorder(painter);
  }
  return composed;
}

void Surface::PaintTo(QPainter& painter) const {
  PaintTo(painter, ink_.Rect());
}

void Surface::PaintTo(QPainter& painter, const QRect& area) const {
  painter.drawImage(area.topLeft(), Drawing(), area);
  PaintBorder(painter);
}

void Surface::Replay(QPainter& painter, Ground ground) const {
  PainterCanvas canvas(painter);
  Replay(canvas, ground);
}

void Surface::Replay(ReplayCanvas& canvas, Ground ground) const {
  const QRectF area(0, 0, ink_.Width(), ink_.Height());
  canvas.ClipTo(area);
  if (ground == Ground::kBackColor) canvas.Fill(area, ToQColor(back_color_));
  if (!picture_.IsEmpty() && picture_.image()) canvas.DrawImage(picture_.image()->pixels);
  ReplayRecordedRuns(canvas);
  canvas.Unclip();
  for (const QRect& edge : BorderEdges()) canvas.Fill(edge, Qt::black);
}

void Surface::ReplayRuns(QPainter& painter) const {
  PainterCanvas canvas(painter);
  canvas.ClipTo(QRectF(0, 0, ink_.Width(), ink_.Height()));
  ReplayRecordedRuns(canvas);
  canvas.Unclip();
}

void Surface::ReplayRecordedRuns(ReplayCanvas& canvas) const {
  if (!record_) return;
  for (std::size_t i = 0; i < record_->Runs().size(); ++i) canvas.DrawRun(record_->Runs()[i], i);
}

std::vector<QRect> Surface::BorderEdges() const {
  if (border_style_ != 1 || ink_.IsNull()) return {};
  // The outermost pixels, as four rectangles rather than a line: a scaled painter then gives a
  // border as many device pixels wide as the scale, edge to edge.
  const int w = ink_.Width();
  const int h = ink_.Height();
  return {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)};
}

void Surface::PaintBorder(QPainter& painter) const {
  for (const QRect& edge : BorderEdges()) painter.fillRect(edge, Qt::black);
}

}  // namespace host
