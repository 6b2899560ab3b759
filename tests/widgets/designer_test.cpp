// The Qt Designer plug-in as Designer and QUiLoader use it: loaded from its file, its widget
// made through the collection interface, and a form that places the widget loaded at run time.
#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QUiLoader>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <memory>

#include "host/library_resources.h"
#include "widgets/scrivet_widget.h"

namespace {

using scrivet::ScrivetWidget;

// A null plug-in, one without the collection interface, or a collection of any size but one gives
// null, so a caller needs only one check.
QDesignerCustomWidgetInterface* OnlyWidgetOf(QObject* plugin) {
  auto* collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(plugin);
  if (!collection || collection->customWidgets().size() != 1) return nullptr;
  return collection->customWidgets().front();
}

// Follows the plug-in from its description through its icon to a live widget, each step using the
// interface obtained at the start.
TEST(DesignerPlugin, OffersTheWidgetWithTheControlsToolboxImage) {
  QPluginLoader loader(QStringLiteral(SCRIVET_DESIGNER_PLUGIN));
  ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
  QDesignerCustomWidgetInterface* designer = OnlyWidgetOf(loader.instance());
  ASSERT_NE(designer, nullptr);
  EXPECT_EQ(designer->name(), QStringLiteral("scrivet::ScrivetWidget"));
  EXPECT_EQ(designer->includeFile(), QStringLiteral("widgets/scrivet_widget.h"));
  EXPECT_FALSE(designer->isContainer());
  EXPECT_TRUE(designer->domXml().contains(QStringLiteral("class=\"scrivet::ScrivetWidget\"")));

  // The icon is the bitmap the registered library carries.
  const auto resources = host::ReadModuleResources(SCRIVET_LIBRARY);
  // A missing resource makes at() throw, which fails the test here rather than at the image
  // comparison.
  const std::string& bitmap = resources.at(host::kToolboxBitmapResource);
  const QImage toolbox = QImage::fromData(reinterpret_cast<const uchar*>(bitmap.data()),
                                          static_cast<int>(bitmap.size()), "BMP");
  ASSERT_EQ(toolbox.size(), QSize(16, 15));
  const QIcon icon = designer->icon();
  ASSERT_FALSE(icon.isNull());
  // Both sides are brought to one format because images in different formats may compare unequal
  // even when they look the same.
  EXPECT_EQ(icon.pixmap(QSize(16, 15)).toImage().convertToFormat(QImage::Format_RGB32),
            toolbox.convertToFormat(QImage::Format_RGB32));

  QWidget form;
  // The form becomes the widget's parent and deletes it at the end of the test; being declared
  // first, it outlives every use of the pointer.
  QWidget* made = designer->createWidget(&form);
  auto* widget = qobject_cast<ScrivetWidget*>(made);
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->isCreated()) << widget->creationError().toStdString();
  EXPECT_EQ(made->parentWidget(), &form);
  // What Designer's property editor offers: the control's properties but its caption.
  QStringList designable;
  const QMetaObject* meta = widget->metaObject();
  // Starting at propertyOffset() skips what QWidget and QObject declare, leaving the properties of
  // the widget's own class. They come in declaration order, so the expected list depends on that
  // order too.
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    if (meta->property(i).isDesignable()) designable << meta->property(i).name();
  }
  EXPECT_EQ(designable, (QStringList{"drawX", "drawY", "backColor", "foreColor", "rotate",
                                     "borderStyle", "wrapText", "picture"}));
  // The enum is set by its key as text, which Qt's property system converts to the value.
  EXPECT_TRUE(widget->setProperty("borderStyle", QStringLiteral("Fixed_Single")));
  EXPECT_EQ(widget->borderStyle(), ScrivetWidget::Fixed_Single);
}

// Here no plug-in is loaded by hand: the form loader must find it by folder and create the widget
// from the class name in the form.
TEST(DesignerPlugin, AFormThatPlacesTheWidgetLoadsWithQUiLoader) {
  QUiLoader loader;
  // Without the default paths, the widget can only come from the plug-in folder added next.
  loader.clearPluginPaths();
  loader.addPluginPath(QStringLiteral(SCRIVET_DESIGNER_PLUGIN_DIR));
  EXPECT_TRUE(loader.availableWidgets().contains(QStringLiteral("scrivet::ScrivetWidget")));
  QFile file(QStringLiteral(SCRIVET_WIDGET_TEST_DATA "/scrivet_form.ui"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // No parent is passed to load(), so the test owns the form, and its children go with it.
  const std::unique_ptr<QWidget> form(loader.load(&file));
  ASSERT_NE(form, nullptr) << loader.errorString().toStdString();
  auto* widget = form->findChild<ScrivetWidget*>(QStringLiteral("scrivet1"));
  ASSERT_NE(widget, nullptr);
  // The caption keeps its tags as written, while the accessible name checked below is the same
  // text without them.
  EXPECT_EQ(widget->caption(), QStringLiteral("<w=7>From <i>a form"));
  EXPECT_EQ(widget->drawX(), 300);
  EXPECT_EQ(widget->drawY(), 1200);
  EXPECT_EQ(widget->foreColor(), QColor(0, 0, 255));
  EXPECT_EQ(widget->borderStyle(), ScrivetWidget::Fixed_Single);
  EXPECT_TRUE(widget->wrapText());
  EXPECT_EQ(widget->accessibleName(), QStringLiteral("From a form"));
}

}  // namespace
