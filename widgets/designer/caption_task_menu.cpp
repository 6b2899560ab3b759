/*
 * Lets a form's designer edit a control's caption in a dialog, and marks a control whose caption
 * is empty. The factory makes a CaptionTaskMenu for a ScrivetWidget, and the menu's action opens a
 * CaptionEditor. An accepted change becomes a SetCaptionCommand on the form's undo stack, which
 * sets the caption through the widget's property sheet. The placeholder is a child of the widget
 * and repaints itself when the caption or the object name changes.
 */
#include "caption_task_menu.h"

#include <QPainter>
#include <QUndoCommand>
#include <QUndoStack>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QExtensionManager>

#include <utility>

#include "caption_editor.h"
#include "widgets/scrivet_widget.h"

namespace scrivet {

CaptionTaskMenu::CaptionTaskMenu(ScrivetWidget* widget, QObject* parent)
    : QObject(parent), widget_(widget), edit_caption_(new QAction(tr("Edit Caption..."), this)) {
  connect(edit_caption_, &QAction::triggered, this, &CaptionTaskMenu::EditCaption);
}

QAction* CaptionTaskMenu::preferredEditAction() const {
  return edit_caption_;
}

QList<QAction*> CaptionTaskMenu::taskActions() const {
  return {edit_caption_};
}

namespace {

// A caption edit as a step of the form's history. The form window's cursor refuses a property
// that property browsers do not show, so the step sets it through the widget's property sheet,
// Designer's record of the form's values, whose changed flag is what the .ui file is written
// from; the history makes it undoable and marks the form modified.
class SetCaptionCommand : public QUndoCommand {
 public:
  // The old caption is read from the widget here, so the command must be built before the caption
  // changes.
  SetCaptionCommand(QDesignerFormWindowInterface* form, ScrivetWidget* widget, QString caption)
      : QUndoCommand(QObject::tr("Edit Caption")),
        form_(form),
        widget_(widget),
        before_(widget->caption()),
        after_(std::move(caption)) {}

  void redo() override { Set(after_); }
  void undo() override { Set(before_); }

 private:
  void Set(const QString& caption) {
    // The history can outlive the widget; the QPointer is then null and the step does nothing.
    if (!widget_) return;
    auto* sheet = qt_extension<QDesignerPropertySheetExtension*>(form_->core()->extensionManager(),
                                                                 widget_.data());
    const int index = sheet ? sheet->indexOf(QStringLiteral("caption")) : -1;
    // Without a property sheet, or a caption in it, the widget is set directly and no changed flag
    // is touched.
    if (index < 0) {
      widget_->setCaption(caption);
      return;
    }
    sheet->setProperty(index, caption);
    // An empty caption counts as unset: undoing an edit from "" to "Hi" clears the flag again.
    sheet->setChanged(index, !caption.isEmpty());
  }

  QDesignerFormWindowInterface* form_;
  QPointer<ScrivetWidget> widget_;
  QString before_;
  QString after_;
};

}  // namespace

void CaptionTaskMenu::EditCaption() {
  CaptionEditor editor(*widget_, widget_->window());
  // Cancel, or OK on unchanged text, must leave no step in the history.
  if (editor.exec() != QDialog::Accepted || editor.caption() == widget_->caption()) return;
  if (QDesignerFormWindowInterface* form = QDesignerFormWindowInterface::findFormWindow(widget_)) {
    // The stack takes ownership of the command and calls its redo() at once, so the caption is not
    // set separately here.
    form->commandHistory()->push(new SetCaptionCommand(form, widget_, editor.caption()));
  } else {
    widget_->setCaption(editor.caption());  // a widget on no form takes it directly
  }
}

CaptionTaskMenuFactory::CaptionTaskMenuFactory(QExtensionManager* parent)
    : QExtensionFactory(parent) {}

QObject* CaptionTaskMenuFactory::createExtension(QObject* object, const QString& iid,
                                                 QObject* parent) const {
  auto* widget = qobject_cast<ScrivetWidget*>(object);
  // Returning nullptr declines the request, for an object of another class as for another
  // extension.
  if (!widget || iid != QLatin1String(Q_TYPEID(QDesignerTaskMenuExtension))) return nullptr;
  return new CaptionTaskMenu(widget, parent);
}

DesignTimePlaceholder::DesignTimePlaceholder(ScrivetWidget* widget)
    : QWidget(widget), widget_(widget) {
  setObjectName(QStringLiteral("designTimePlaceholder"));
  // Mouse events go to the control underneath, so the overlay does not get in the way of selecting
  // it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setGeometry(widget->rect());
  raise();
  connect(widget, &ScrivetWidget::captionChanged, this, [this] { update(); });
  connect(widget, &QObject::objectNameChanged, this, [this] { update(); });
}

void DesignTimePlaceholder::paintEvent(QPaintEvent* /*event*/) {
  // The form is looked up at each paint, because the widget may not be on one yet when the
  // placeholder is constructed.
  if (!widget_->caption().isEmpty() || !widget_->isCreated() ||
      !QDesignerFormWindowInterface::findFormWindow(widget_)) {
    return;
  }
  QPainter painter(this);
  QColor faint = palette().color(QPalette::Text);
  faint.setAlphaF(0.35f);
  painter.setPen(faint);
  // A one-pixel outline reaches one pixel past the rectangle's size, so a 100 by 40 widget draws
  // 99 by 39 to keep its right and bottom edges visible.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.drawText(
      rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
      tr("%1\nScrivet control\n(Edit Caption... in its context menu)").arg(widget_->objectName()));
}

}  // namespace scrivet
