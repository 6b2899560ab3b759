#include "widgets/scrivet_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "host/component.h"
#include "host/container.h"
#include "host/errors.h"
#include "host/message_service.h"
#include "host/qt_embedding.h"
#include "host/snapshot.h"
#include "host/types.h"

namespace scrivet {
namespace {

constexpr char16_t kProgId[] = u"Scrivet_Control_Demo.Scrivet";
// The control's fixed size, 4800 x 3600 twips.
constexpr QSize kControlSize(320, 240);

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A late-bound value as the widget's types; an empty value (no control) reads as the default.
qint64 Whole(const host::Variant& value) {
  return std::visit(
      [](const auto& held) -> qint64 {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, bool>) {
          return held ? -1 : 0;
        } else if constexpr (std::is_arithmetic_v<T>) {
          return static_cast<qint64>(held);
        } else {
          return 0;
        }
      },
      value);
}

QString Text(const host::Variant& value) {
  const auto* text = std::get_if<std::u16string>(&value);
  return text ? ToQString(*text) : QString();
}

// Colours cross the control's interface with red in the low byte.
QColor ColorOf(const host::Variant& value) {
  const auto color = static_cast<host::OleColor>(Whole(value));
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

std::int32_t OleColorOf(const QColor& color) {
  const QColor rgb = color.toRgb();
  return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

std::u16string ExtenderNameOf(const QString& object_name) {
  return object_name.isEmpty() ? std::u16string(u"Scrivet1") : object_name.toStdU16String();
}

// The control's properties, in the order of its interface (ScrivetWidget.
// ItsPropertiesAreTheControlsInTheirOrder checks them against the control's type information):
// the name the control knows each by, and the change signal of the Qt property that shows it.
struct WidgetProperty {
  std::u16string_view name;
  void (*notify)(ScrivetWidget& widget);
};
constexpr std::array<WidgetProperty, 9> kProperties{{
    {u"Caption", [](ScrivetWidget& w) { Q_EMIT w.captionChanged(w.caption()); }},
    {u"DrawX", [](ScrivetWidget& w) { Q_EMIT w.drawXChanged(w.drawX()); }},
    {u"DrawY", [](ScrivetWidget& w) { Q_EMIT w.drawYChanged(w.drawY()); }},
    {u"BackColor", [](ScrivetWidget& w) { Q_EMIT w.backColorChanged(w.backColor()); }},
    {u"ForeColor", [](ScrivetWidget& w) { Q_EMIT w.foreColorChanged(w.foreColor()); }},
    {u"Rotate", [](ScrivetWidget& w) { Q_EMIT w.rotateChanged(w.rotate()); }},
    {u"BorderStyle", [](ScrivetWidget& w) { Q_EMIT w.borderStyleChanged(w.borderStyle()); }},
    {u"WrapText", [](ScrivetWidget& w) { Q_EMIT w.wrapTextChanged(w.wrapText()); }},
    {u"Picture", [](ScrivetWidget& w) { Q_EMIT w.pictureChanged(w.picture()); }},
}};

// A property by its name, which must be one of the list: another does not compile. Made from
// the name itself, so that a call reads Get(u"Caption").
class Property {
 public:
  template <std::size_t N>
  consteval Property(const char16_t (&name)[N]) : index_(IndexOf({name, N - 1})) {}
  std::size_t index() const { return index_; }
  std::u16string_view name() const { return kProperties[index_].name; }

 private:
  static consteval std::size_t IndexOf(std::u16string_view name) {
    for (std::size_t i = 0; i < kProperties.size(); ++i) {
      if (kProperties[i].name == name) return i;
    }
    throw "not a property of the control";
  }
  std::size_t index_;
};

}  // namespace

// The widget's message boxes: offered to the host first, then shown over its window.
class WidgetMessages final : public host::MessageService {
 public:
  explicit WidgetMessages(ScrivetWidget& owner) : owner_(owner) {}
  int Show(std::u16string_view prompt, int buttons, std::u16string_view title) override {
    const std::optional<host::MessagePlace> place = host::PlaceOfMessage();
    MessageBoxRequest request(
        ToQString(prompt), buttons, ToQString(title),
        place ? static_cast<int>(std::min<std::size_t>(place->at, INT_MAX)) : 0);
    Q_EMIT owner_.messageBoxRequested(&request);
    if (request.answered()) return request.answer();
    return host::ShowMessageBox(&owner_, prompt, buttons, title);
  }

 private:
  ScrivetWidget& owner_;
};

struct ScrivetWidget::Private {
  explicit Private(ScrivetWidget& owner) : q(owner), messages(owner) {}

  bool created() const { return placed != nullptr; }

  // The control and the platform serve the thread that made the widget alone, as the control's
  // apartment threading model says. A call from another thread is refused here, before any of
  // the widget's own bookkeeping, which would otherwise race with that thread's; `refused`
  // names the call in the warning, the property's name in place of its "%1" ("%1 not
  // assigned"): the text is made for a refusal only, not on every call of the widget's thread.
  bool OnOwnThread(const char* refused, std::u16string_view property = {}) const {
    if (QThread::currentThread() == thread) return true;
    QString call = QString::fromLatin1(refused);
    if (!property.empty()) call = call.arg(ToQString(property));
    qWarning("ScrivetWidget: %s: it is called only from the thread that made it", qPrintable(call));
    return false;
  }

  host::Variant Get(Property property) const {
    if (!OnOwnThread("reading %1", property.name()) || !created()) return {};
    try {
      return late->Get(dispids[property.index()]);
    } catch (const host::PlatformError& error) {
      qWarning("ScrivetWidget: reading %s: %s", qPrintable(ToQString(property.name())),
               error.what());
      return {};
    }
  }

  // One assignment into the control. The change signals wait until the outermost assignment
  // has returned: a change report arrives in the middle of the control's work (before its
  // repaint, or from inside a caption's colour tag), where a handler that assigned again would
  // start a second pass inside the first.
  void Let(Property property, host::Variant value) {
    if (!OnOwnThread("%1 not assigned", property.name()) || !created()) return;
    ++depth;
    try {
      late->Let(dispids[property.index()], value);
    } catch (const host::PlatformError& error) {
      // The value never reached the control (it does not fit the property's type).
      qWarning("ScrivetWidget: %s not assigned: %s", qPrintable(ToQString(property.name())),
               error.what());
    }
    --depth;
    if (depth == 0) Flush();
  }

  void Changed(std::u16string_view key) {
    if (std::find(pending.begin(), pending.end(), key) == pending.end()) pending.emplace_back(key);
    // A report from outside an assignment of the widget's own (a handler of the control's
    // events that used the platform directly) is delivered once the event loop is back.
    if (depth == 0 && !flush_posted) {
      flush_posted = true;
      QMetaObject::invokeMethod(
          &q,
          [owner = QPointer<ScrivetWidget>(&q)] {
            if (owner) owner->d_->Flush();
          },
          Qt::QueuedConnection);
    }
  }

  void Flush() {
    flush_posted = false;
    UpdateAccessibleName();
    std::vector<std::u16string> keys;
    keys.swap(pending);
    // Two values change without a report of their own: a rotation tag sets Rotate, and Rotate's
    // wrap rule sets WrapText. Their signals follow the values, so that a binding stays true.
    NoteUnreported(keys, u"Rotate", q.rotate(), known_rotate);
    NoteUnreported(keys, u"WrapText", q.wrapText(), known_wrap_text);
    for (const std::u16string& key : keys) Notify(key);
  }

  template <class Value>
  static void NoteUnreported(std::vector<std::u16string>& keys, std::u16string_view key, Value now,
                             Value& known) {
    if (now != known && std::find(keys.begin(), keys.end(), key) == keys.end()) {
      keys.emplace_back(key);
    }
    known = now;
  }

  void Notify(std::u16string_view key) {
    for (const WidgetProperty& property : kProperties) {
      if (property.name == key) property.notify(q);
    }
  }

  // What a screen reader reads: the text the control printed, on one line.
  void UpdateAccessibleName() {
    const QString name = ToQString(host::PrintedText(placed->control())).simplified();
    if (name != q.accessibleName()) q.setAccessibleName(name);
  }

  void Raised(std::u16string_view event, std::span<const host::ByRef> args) {
    if (event == u"Click") {
      Q_EMIT q.Click();
    } else if (event == u"DblClick") {
      Q_EMIT q.DblClick();
    } else if (args.size() == 4) {
      const auto* button = std::get_if<std::int16_t*>(&args[0]);
      const auto* shift = std::get_if<std::int16_t*>(&args[1]);
      const auto* x = std::get_if<float*>(&args[2]);
      const auto* y = std::get_if<float*>(&args[3]);
      if (!button || !shift || !x || !y) return;
      if (event == u"MouseDown")
        Q_EMIT q.MouseDown(**button, **shift, **x, **y);
      else if (event == u"MouseUp")
        Q_EMIT q.MouseUp(**button, **shift, **x, **y);
      else if (event == u"MouseMove")
        Q_EMIT q.MouseMove(**button, **shift, **x, **y);
    }
  }

  ScrivetWidget& q;
  QThread* const thread = QThread::currentThread();
  WidgetMessages messages;
  host::Container container;
  host::PlacedControl* placed = nullptr;
  std::unique_ptr<host::Dispatch> late;
  std::array<std::int32_t, kProperties.size()> dispids{};
  QWidget* view = nullptr;  // a child of the widget
  std::vector<std::u16string> pending;
  int depth = 0;
  bool flush_posted = false;
  int known_rotate = 0;  // as a new control holds them
  bool known_wrap_text = false;
  QString error;
};

ScrivetWidget::ScrivetWidget(QWidget* parent)
    : QWidget(parent), d_(std::make_unique<Private>(*this)) {
  try {
    host::PlacedControl& placed =
        d_->container.Place(host::CreateControl(kProgId), ExtenderNameOf(objectName()));
    d_->late = host::LateBound(placed);
    for (std::size_t i = 0; i < kProperties.size(); ++i) {
      d_->dispids[i] = d_->late->GetIDOfName(kProperties[i].name);
    }
    host::KeepPrintedText(placed.control());
    placed.SetMessageService(&d_->messages);
    placed.SetChangeHandler([this](std::u16string_view key) { d_->Changed(key); });
    placed.SetEventHandler([this](std::u16string_view event, std::span<const host::ByRef> args) {
      d_->Raised(event, args);
    });
    d_->view = host::CreateControlView(placed, this);
    d_->placed = &placed;
  } catch (const host::PlatformError& error) {
    d_->error = QString::fromUtf8(error.what());
    d_->late.reset();
    qWarning("ScrivetWidget: %s", error.what());
  }
  setFixedSize(sizeHint());
  connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
    if (d_->placed) d_->placed->SetName(ExtenderNameOf(name));
  });
}

ScrivetWidget::~ScrivetWidget() {
  // The view refers to the placed control, which goes with the container.
  delete d_->view;
}

bool ScrivetWidget::isCreated() const {
  return d_->created();
}
QString ScrivetWidget::creationError() const {
  return d_->error;
}

QString ScrivetWidget::caption() const {
  return Text(d_->Get(u"Caption"));
}
void ScrivetWidget::setCaption(const QString& caption) {
  d_->Let(u"Caption", caption.toStdU16String());
}
int ScrivetWidget::drawX() const {
  return static_cast<int>(Whole(d_->Get(u"DrawX")));
}
void ScrivetWidget::setDrawX(int twips) {
  d_->Let(u"DrawX", std::int32_t{twips});
}
int ScrivetWidget::drawY() const {
  return static_cast<int>(Whole(d_->Get(u"DrawY")));
}
void ScrivetWidget::setDrawY(int twips) {
  d_->Let(u"DrawY", std::int32_t{twips});
}
QColor ScrivetWidget::backColor() const {
  // Without a control: the control's default, white.
  return d_->created() && d_->OnOwnThread("reading BackColor") ? ColorOf(d_->Get(u"BackColor"))
                                                               : QColor(Qt::white);
}
void ScrivetWidget::setBackColor(const QColor& color) {
  d_->Let(u"BackColor", OleColorOf(color));
}
QColor ScrivetWidget::foreColor() const {
  return ColorOf(d_->Get(u"ForeColor"));
}
void ScrivetWidget::setForeColor(const QColor& color) {
  d_->Let(u"ForeColor", OleColorOf(color));
}
int ScrivetWidget::rotate() const {
  return static_cast<int>(Whole(d_->Get(u"Rotate")));
}
void ScrivetWidget::setRotate(int tenths) {
  d_->Let(u"Rotate", std::int32_t{tenths});
}
ScrivetWidget::BordStyle ScrivetWidget::borderStyle() const {
  return static_cast<BordStyle>(Whole(d_->Get(u"BorderStyle")));
}
void ScrivetWidget::setBorderStyle(BordStyle style) {
  d_->Let(u"BorderStyle", static_cast<std::int32_t>(style));
}
bool ScrivetWidget::wrapText() const {
  return Whole(d_->Get(u"WrapText")) != 0;
}
void ScrivetWidget::setWrapText(bool wrap) {
  d_->Let(u"WrapText", wrap);
}
QString ScrivetWidget::picture() const {
  return Text(d_->Get(u"Picture"));
}
void ScrivetWidget::setPicture(const QString& path) {
  d_->Let(u"Picture", path.toStdU16String());
}

QImage ScrivetWidget::image() const {
  return image(1);
}

QImage ScrivetWidget::image(qreal ratio) const {
  if (!d_->OnOwnThread("image() refused")) return QImage();
  if (!d_->created()) return {};
  try {
    return host::ShownImage(d_->placed->control(), ratio);
  } catch (const host::PlatformError& error) {
    qWarning("ScrivetWidget: no image at %g: %s", ratio, error.what());
    return {};
  }
}

QSize ScrivetWidget::sizeHint() const {
  if (!d_->OnOwnThread("sizeHint() refused") || !d_->created()) return kControlSize;
  const auto pixels = [](float twips) {
    return static_cast<int>(twips / static_cast<float>(host::kTwipsPerPixel) + 0.5f);
  };
  return QSize(pixels(d_->placed->Width()), pixels(d_->placed->Height()));
}
QSize ScrivetWidget::minimumSizeHint() const {
  return sizeHint();
}

void ScrivetWidget::paintEvent(QPaintEvent* /*event*/) {
  // The control's view covers the widget; without a control the widget says why.
  if (d_->created()) return;
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                   tr("The Scrivet control could not be created:\n%1").arg(d_->error));
}

}  // namespace scrivet
