// The Designer plug-in's extensions of the widget on a form: "Edit Caption..." in its task menu
// (the caption is hidden from the property editor, as the control marks it), and a faint
// placeholder that names the control while its caption is empty.
#pragma once

#include <QAction>
#include <QPointer>
#include <QWidget>
#include <QtDesigner/QDesignerTaskMenuExtension>
#include <QtDesigner/QExtensionFactory>

namespace scrivet {

class ScrivetWidget;

class CaptionTaskMenu : public QObject, public QDesignerTaskMenuExtension {
  Q_OBJECT
  Q_INTERFACES(QDesignerTaskMenuExtension)

 public:
  CaptionTaskMenu(ScrivetWidget* widget, QObject* parent);

  QAction* preferredEditAction() const override;
  QList<QAction*> taskActions() const override;

 private:
  // Opens the caption editor; OK stores the caption through the form, which records it.
  void EditCaption();

  ScrivetWidget* widget_;
  QAction* edit_caption_;
};

class CaptionTaskMenuFactory : public QExtensionFactory {
  Q_OBJECT

 public:
  explicit CaptionTaskMenuFactory(QExtensionManager* parent = nullptr);

 protected:
  QObject* createExtension(QObject* object, const QString& iid, QObject* parent) const override;
};

// Laid over the widget on a form being designed: while its caption is empty it names the
// control faintly, so that an empty control is not an empty box. It takes no input and paints
// nothing outside a form editor (in a preview or a loaded form).
class DesignTimePlaceholder : public QWidget {
  Q_OBJECT

 public:
  explicit DesignTimePlaceholder(ScrivetWidget* widget);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ScrivetWidget* widget_;
};

}  // namespace scrivet
