// The Scrivet control as a Qt widget: place it in any layout or form, reach its nine
// properties as Qt properties with change signals, and hear its mouse events as signals.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>
#include <utility>

// The library shows only what this header declares, whatever the build's default visibility.
#define SCRIVET_WIDGETS_API __attribute__((visibility("default")))

namespace scrivet {

// A message box the control asks for, offered to the host before it is shown. A handler that
// answers it (with the classic value of a button: 1 OK, 2 Cancel ...) takes the box's place;
// when no handler answers, a modal box over the widget's window asks the user.
class SCRIVET_WIDGETS_API MessageBoxRequest {
 public:
  MessageBoxRequest(QString text, int buttons, QString title, int at = 0)
      : text_(std::move(text)), title_(std::move(title)), buttons_(buttons), at_(at) {}

  const QString& text() const { return text_; }
  const QString& title() const { return title_; }
  // The classic value: the buttons in the low four bits, the icon above (16 critical stop).
  int buttons() const { return buttons_; }
  // For a message the caption's mark-up caused: the character of the tag's "<" in the caption,
  // counting Unicode characters from 1 (caption().toUcs4()[at() - 1] is the "<"); 0 for any
  // other message.
  int at() const { return at_; }

  void answer(int button) { answer_ = button; }
  bool answered() const { return answer_ != 0; }
  int answer() const { return answer_; }

 private:
  QString text_;
  QString title_;
  int buttons_;
  int at_;
  int answer_ = 0;
};

// The control created by its programmatic identifier "Scrivet_Control_Demo.Scrivet" through the
// platform's registry, so it hosts whichever library is registered under it. It keeps the
// control's fixed size, 320 x 240 pixels at 96 dpi (4800 x 3600 twips). Positions and sizes in
// its properties and events are twips, 15 to a pixel; colours are the control's, opaque.
//
// When the control cannot be created (nothing registered, a foreign library), the widget shows
// why, creationError() says it, and its properties read as the control's defaults.
class SCRIVET_WIDGETS_API ScrivetWidget : public QWidget {
  Q_OBJECT
  // The caption is hidden from property browsers, as the control marks it; it is set at run
  // time (a .ui file may still carry it).
  Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY captionChanged DESIGNABLE false)
  Q_PROPERTY(int drawX READ drawX WRITE setDrawX NOTIFY drawXChanged)
  Q_PROPERTY(int drawY READ drawY WRITE setDrawY NOTIFY drawYChanged)
  Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor NOTIFY backColorChanged)
  Q_PROPERTY(QColor foreColor READ foreColor WRITE setForeColor NOTIFY foreColorChanged)
  Q_PROPERTY(int rotate READ rotate WRITE setRotate NOTIFY rotateChanged)
  Q_PROPERTY(BordStyle borderStyle READ borderStyle WRITE setBorderStyle NOTIFY borderStyleChanged)
  Q_PROPERTY(bool wrapText READ wrapText WRITE setWrapText NOTIFY wrapTextChanged)
  Q_PROPERTY(QString picture READ picture WRITE setPicture NOTIFY pictureChanged)

 public:
  // Fixed to int, so that a value the control refuses (and reports) is still a BordStyle.
  enum BordStyle : int { None = 0, Fixed_Single = 1 };
  Q_ENUM(BordStyle)

  explicit ScrivetWidget(QWidget* parent = nullptr);
  ~ScrivetWidget() override;

  bool isCreated() const;
  QString creationError() const;

  // Each setter is the control's own property assignment: it repaints as the control does and
  // reports failures in the control's message box; the change signals follow the control's
  // change reports, once the assignment has returned.
  QString caption() const;
  void setCaption(const QString& caption);
  int drawX() const;
  void setDrawX(int twips);
  int drawY() const;
  void setDrawY(int twips);
  QColor backColor() const;
  void setBackColor(const QColor& color);
  QColor foreColor() const;
  void setForeColor(const QColor& color);
  // Tenths of a degree, counter-clockwise; the control holds 16 bits, so a value outside
  // -32768 to 32767 is refused (with a warning) and the rotation stays.
  int rotate() const;
  void setRotate(int tenths);
  BordStyle borderStyle() const;
  void setBorderStyle(BordStyle style);
  bool wrapText() const;
  void setWrapText(bool wrap);
  QString picture() const;
  void setPicture(const QString& path);

  // The picture the control shows (its 320 x 240 pixels), drawn by the control, not grabbed
  // from the screen.
  QImage image() const;
  // The same picture as a screen at the device pixel ratio shows it (0.25 to 8): that many times
  // as many pixels on each side, its devicePixelRatio() set, the layout the control's; at 1 the
  // picture above. (An overload rather than a default argument keeps image() in the library.)
  QImage image(qreal ratio) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  void captionChanged(const QString& caption);
  void drawXChanged(int twips);
  void drawYChanged(int twips);
  void backColorChanged(const QColor& color);
  void foreColorChanged(const QColor& color);
  void rotateChanged(int tenths);
  void borderStyleChanged(scrivet::ScrivetWidget::BordStyle style);
  void wrapTextChanged(bool wrap);
  void pictureChanged(const QString& path);

  // The control's events. Button: 1 left, 2 right, 4 middle (the buttons held, for a move);
  // shift: 1 Shift, 2 Ctrl, 4 Alt; x and y in twips from the control's top-left corner.
  void Click();
  void DblClick();
  void MouseDown(int button, int shift, float x, float y);
  void MouseUp(int button, int shift, float x, float y);
  void MouseMove(int button, int shift, float x, float y);

  // Before the control's message box is shown; a handler connected directly may answer it.
  void messageBoxRequested(scrivet::MessageBoxRequest* request);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Private;
  std::unique_ptr<Private> d_;
};

}  // namespace scrivet
