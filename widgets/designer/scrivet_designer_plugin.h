// The Qt Designer plug-in: scrivet::ScrivetWidget in Designer's widget box, with the control's
// own toolbox image as its icon, its caption editor in the task menu and a placeholder while its
// caption is empty; and for QUiLoader at run time.
#pragma once

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace scrivet {

class ScrivetWidgetDesigner : public QObject, public QDesignerCustomWidgetInterface {
  Q_OBJECT
  Q_INTERFACES(QDesignerCustomWidgetInterface)

 public:
  explicit ScrivetWidgetDesigner(QObject* parent = nullptr);

  QString name() const override;
  QString group() const override;
  QString toolTip() const override;
  QString whatsThis() const override;
  QString includeFile() const override;
  QIcon icon() const override;
  bool isContainer() const override;
  QWidget* createWidget(QWidget* parent) override;
  QString domXml() const override;
  bool isInitialized() const override;
  void initialize(QDesignerFormEditorInterface* core) override;

 private:
  bool initialized_ = false;
  bool form_editor_ = false;  // initialised by Designer's form editor, not by QUiLoader
};

class ScrivetDesignerPlugin : public QObject, public QDesignerCustomWidgetCollectionInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
  Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

 public:
  explicit ScrivetDesignerPlugin(QObject* parent = nullptr);
  // The list is returned by value, but a copy holds the same pointers, so the entries must outlive
  // its users.
  QList<QDesignerCustomWidgetInterface*> customWidgets() const override;

 private:
  // Raw pointers: destroying the list deletes no entry, so their lifetime needs another owner,
  // such as a QObject parent.
  QList<QDesignerCustomWidgetInterface*> widgets_;
};

}  // namespace scrivet
