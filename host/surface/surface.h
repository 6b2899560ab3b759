// The retained drawing surface behind a UserControl (platform-internal, Qt allowed).
//
// What a control paints is kept in an ink layer, the run images drawn since the last Cls; the
// shown picture composes them over the background colour and the picture, and the border goes
// over it only when the surface is shown. So a picture set after a caption appears behind the
// caption, and the border needs no repaint and survives Cls.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "gdi/handles.h"
#include "host/export.h"
#include "host/font.h"
#include "host/picture.h"
#include "host/types.h"
#include "surface/drawing_record.h"
#include "surface/ink_layer.h"
#include "surface/printer.h"
#include "surface/shown_picture.h"

namespace host {

class ReplayCanvas;

// A colour the surface keeps (0x00BBGGRR, as its properties take it) as an opaque 32-bit ARGB
// value, and as Qt's colour.
inline QRgb ToQRgb(OleColor color) {
  return qRgb(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}
inline QColor ToQColor(OleColor color) {
  return QColor::fromRgb(ToQRgb(color));
}

// What a picture of the surface has under the control's drawing: its background colour, or
// nothing, so that the drawing can be laid over anything (the picture and the border stay).
enum class Ground { kBackColor, kTransparent };

// Exported, with its type, for the window library, which paints a surface from outside the core.
class SCRIVET_PLATFORM_EXPORT Surface final : public gdi::DeviceContext {
 public:
  // A new surface is 4800 x 3600 twips (320 x 240 pixels).
  static constexpr float kDefaultWidth = 4800;
  static constexpr float kDefaultHeight = 3600;
  // Sizes above this many twips (4096 pixels) or below 0 are refused.
  static constexpr float kMaxSide = 4096.0f * kTwipsPerPixel;

  Surface();
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // --- Drawing ---------------------------------------------------------------------------------
  void Cls();
  void Print(std::u16string_view text);
  float TextWidth(std::u16string_view text) const;
  float TextHeight(std::u16string_view text) const;

  float CurrentX() const { return x_; }
  void SetCurrentX(float twips) { x_ = twips; }
  float CurrentY() const { return y_; }
  void SetCurrentY(float twips) { y_ = twips; }

  FontDescription& Font() { return font_; }
  const FontDescription& Font() const { return font_; }
  Hdc hdc() const { return hdc_; }
  // The font object selected into the device context (the stock object or a live font object);
  // returns the object selected before.
  Hgdiobj SelectFontObject(Hgdiobj object) override;
  Hgdiobj SelectedFontObject() const { return selected_; }

  // --- Size, colours, border, picture ------------------------------------------------------------
  float Width() const { return width_; }
  float Height() const { return height_; }
  // Resizes, keeping the drawing's top-left; returns whether the size changed. Raises
  // kInvalidPropertyValue for a size below 0, above kMaxSide or not a number.
  bool SetWidth(float twips);
  bool SetHeight(float twips);
  int PixelWidth() const override { return ink_.Width(); }
  int PixelHeight() const override { return ink_.Height(); }

  OleColor BackColor() const { return back_color_; }
  void SetBackColor(OleColor color);
  OleColor ForeColor() const { return fore_color_; }
  void SetForeColor(OleColor color);
  std::int16_t BorderStyle() const { return border_style_; }
  void SetBorderStyle(std::int16_t style);
  const Picture& GetPicture() const { return picture_; }
  void SetPicture(const Picture& picture);

  // --- Presentation ------------------------------------------------------------------------------
  // The retained drawing: background, picture and ink, without the border. It is brought up to
  // date where the ink changed since it was last asked for.
  const QImage& Drawing() const;
  // The drawing is not looked at for now: it is composed in full when next asked for, and
  // until then a pass costs nothing to keep it (the changed area is still kept).
  void IdleDrawing() const { shown_.Idle(); }
  // What the surface shows: the drawing with the border; on a transparent ground, the picture,
  // the ink and the border alone, the ink's anti-aliasing as alpha.
  QImage Composed(Ground ground = Ground::kBackColor) const;
  // The ink alone, over nothing: what the passes painted since the last Cls.
  QImage Ink() const;
  // Paints what the surface shows within `area` (pixels; all of it by default) into a painter
  // whose origin is the surface's top-left.
  void PaintTo(QPainter& painter) const;
  void PaintTo(QPainter& painter, const QRect& area) const;
  // Paints what the surface shows the same way, but with every recorded run painted afresh at
  // its pen, in whatever the painter's device and transform make of it: real text in a vector
  // document, sharper glyphs in a larger image, the layout the same.
  void Replay(QPainter& painter, Ground ground = Ground::kBackColor) const;
  // The same drawing on any canvas: a document writer's own, or a painter's with stand-ins.
  void Replay(ReplayCanvas& canvas, Ground ground = Ground::kBackColor) const;
  // Paints the recorded runs alone the same way: no background, picture or border.
  void ReplayRuns(QPainter& painter) const;
  // Keeps a record of what is printed from now on, each pass's since its Cls, for Replay and for
  // windows at a device pixel ratio; off by default. Begun after a print, the record is
  // incomplete until the next Cls.
  void SetRecording(bool recording);
  // The record, or null when none is kept.
  const DrawingRecord* Record() const { return record_.get(); }
  // Called after every visible change: a window schedules one repaint for however many changes
  // come before it, and takes the area to repaint then.
  void SetChangedCallback(std::function<void()> callback) { changed_ = std::move(callback); }
  // The area (pixels) that changed since the last call.
  QRect TakeChangedArea();
  // Paints the border (when the style has one) over what a painter whose origin is the
  // surface's top-left shows: its outermost pixels, however finely the painter divides them.
  void PaintBorder(QPainter& painter) const;

  // --- Printed text ------------------------------------------------------------------------------
  // The text printed since the last clearing, in the order printed, kept once a host asks for it
  // (a reader of the screen follows it); the user control notes each print and clearing.
  void KeepPrintedText() { keeps_printed_text_ = true; }
  const std::u16string& PrintedText() const { return printed_text_; }
  void NotePrinted(std::u16string_view text) {
    if (keeps_printed_text_) printed_text_ += text;
  }
  void NoteCleared() { printed_text_.clear(); }

 private:
  // The font that Print and the measurements use: the selected object's, or while none is
  // alive the font description's. Valid until the next call.
  const gdi::LazyFont& CurrentFont() const;
  void Resize(float width, float height);
  void ReplayRecordedRuns(ReplayCanvas& canvas) const;
  // The border's four edges (pixels); none without a border.
  std::vector<QRect> BorderEdges() const;
  // A transparent image of the surface's size, once what the last pass left over is cleared.
  QImage Transparent() const;
  void Changed();

  // Mutable for what the last pass left over to be cleared when the drawing is looked at.
  mutable InkLayer ink_;
  Printer printer_;
  std::unique_ptr<DrawingRecord> record_;
  mutable ShownPicture shown_;
  float width_ = kDefaultWidth;
  float height_ = kDefaultHeight;
  float x_ = 0;
  float y_ = 0;
  FontDescription font_;
  Hdc hdc_ = 0;
  Hgdiobj selected_;
  mutable std::optional<gdi::LazyFont> description_font_;
  OleColor back_color_ = 0xFFFFFF;
  OleColor fore_color_ = 0;
  std::int16_t border_style_ = 0;
  Picture picture_;
  std::function<void()> changed_;
  bool printed_since_cls_ = false;
  bool keeps_printed_text_ = false;
  std::u16string printed_text_;
};

}  // namespace host
