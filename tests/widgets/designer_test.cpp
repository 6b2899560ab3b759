// The Qt Designer plug-in as Designer and QUiLoader use it: loaded from its file, its widget
// made through the collection interface, and a form that places the widget loaded at run time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPluginLoader>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUiLoader>
#include <QUndoStack>
#include <QWidget>
#include <QtDesigner/QDesignerComponents>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QDesignerIntegration>
#include <QtDesigner/QDesignerTaskMenuExtension>
#include <QtDesigner/QExtensionManager>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <memory>

#include "host/library_resources.h"
#include "image_comparison.h"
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

// A user's entry whose library is gone, above the system registry's working one: the plug-in
// shows the working library's image and its widget creates the control from it.
TEST(DesignerPlugin, PassesOverAUsersEntryWhoseLibraryIsGone) {
  const QTemporaryDir dir;
  const auto write_entry = [&](const QString& folder, const QByteArray& library) {
    QDir().mkpath(dir.filePath(folder + "/scrivet"));
    QFile file(dir.filePath(folder + "/scrivet/registry.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"scrivet-registry": 1, "classes": {"Scrivet_Control_Demo.Scrivet": {"clsid": )"
               R"("{0967AE54-E520-44BF-BC86-11976737E455}", "library": ")" +
               library + R"(", "threading": "Apartment"}}})");
  };
  write_entry("home", QFile::encodeName(dir.filePath("gone/libscrivet.so")));
  write_entry("etc", SCRIVET_LIBRARY);
  const QByteArray registry = qgetenv("SCRIVET_REGISTRY");
  const QByteArray home = qgetenv("XDG_CONFIG_HOME"), dirs = qgetenv("XDG_CONFIG_DIRS");
  qunsetenv("SCRIVET_REGISTRY");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("home")));
  qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir.filePath("etc")));
  const auto restore = [&] {
    qputenv("SCRIVET_REGISTRY", registry);
    qputenv("XDG_CONFIG_HOME", home);
    qputenv("XDG_CONFIG_DIRS", dirs);
  };

  QPluginLoader loader(QStringLiteral(SCRIVET_DESIGNER_PLUGIN));
  QDesignerCustomWidgetInterface* designer =
      loader.load() ? OnlyWidgetOf(loader.instance()) : nullptr;
  const bool has_icon = designer != nullptr && !designer->icon().isNull();
  QWidget form;
  auto* widget = designer ? qobject_cast<ScrivetWidget*>(designer->createWidget(&form)) : nullptr;
  const bool created = widget != nullptr && widget->isCreated();
  restore();
  ASSERT_NE(designer, nullptr) << loader.errorString().toStdString();
  EXPECT_TRUE(has_icon);
  EXPECT_TRUE(created);
}

}  // namespace

namespace {

// Designer's own form editor, with the plug-ins of the build's plug-in folder, and one form.
class FormEditor {
 public:
  FormEditor() {
    QCoreApplication::addLibraryPath(QStringLiteral(SCRIVET_DESIGNER_PLUGIN_DIR "/.."));
    QDesignerComponents::initializeResources();
    core_.reset(QDesignerComponents::createFormEditor(nullptr));
    QDesignerComponents::initializePlugins(core_.get());
    core_->setIntegration(new QDesignerIntegration(core_.get(), core_.get()));
    form_ = core_->formWindowManager()->createFormWindow(nullptr);
    core_->formWindowManager()->setActiveFormWindow(form_);
  }
  ~FormEditor() {
    delete form_;
    QCoreApplication::removeLibraryPath(QStringLiteral(SCRIVET_DESIGNER_PLUGIN_DIR "/.."));
  }
  QDesignerFormEditorInterface* core() const { return core_.get(); }
  QDesignerFormWindowInterface* form() const { return form_; }

 private:
  std::unique_ptr<QDesignerFormEditorInterface> core_;
  QDesignerFormWindowInterface* form_ = nullptr;
};

// The one widget of a form that places it.
constexpr char kEmptyForm[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Form</class>
 <widget class="QWidget" name="Form">
  <property name="geometry"><rect><x>0</x><y>0</y><width>400</width><height>300</height></rect></property>
  <widget class="scrivet::ScrivetWidget" name="scrivet1">
   <property name="geometry"><rect><x>10</x><y>10</y><width>320</width><height>240</height></rect></property>
   <property name="rotate"><number>150</number></property>
  </widget>
 </widget>
 <customwidgets>
  <customwidget>
   <class>scrivet::ScrivetWidget</class>
   <extends>QWidget</extends>
   <header>widgets/scrivet_widget.h</header>
  </customwidget>
 </customwidgets>
</ui>
)";

// On a form in Designer the empty control shows a placeholder naming it; its task menu offers
// "Edit Caption...", whose dialog previews the caption as it is typed, lists the control's
// messages for it, and on OK stores the caption in the form: the form's .ui text holds it, and
// QUiLoader restores it from there.
TEST(DesignerPlugin, EditsTheCaptionInTheTaskMenuAndTheFormKeepsIt) {
  FormEditor editor;
  ASSERT_TRUE(editor.form()->setContents(QString::fromLatin1(kEmptyForm)));
  auto* widget = editor.form()->mainContainer()->findChild<ScrivetWidget*>("scrivet1");
  ASSERT_NE(widget, nullptr);
  ASSERT_TRUE(widget->isCreated()) << widget->creationError().toStdString();
  EXPECT_EQ(widget->rotate(), 150);

  // The placeholder, over the empty control: faint ink where the control shows white.
  auto* placeholder = widget->findChild<QWidget*>("designTimePlaceholder");
  ASSERT_NE(placeholder, nullptr);
  const QImage empty = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_GT(scrivet_test::CountDifferences(
                empty, widget->image().convertToFormat(QImage::Format_RGB32), 24),
            100);

  auto* menu = qt_extension<QDesignerTaskMenuExtension*>(editor.core()->extensionManager(), widget);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->taskActions().size(), 1);
  QAction* edit = menu->taskActions().front();
  EXPECT_EQ(edit->text(), QStringLiteral("Edit Caption..."));
  EXPECT_EQ(menu->preferredEditAction(), edit);

  // The dialog, driven through its widgets once it is open.
  bool driven = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* text = dialog->findChild<QPlainTextEdit*>("markup");
    auto* preview = dialog->findChild<ScrivetWidget*>();
    auto* messages = dialog->findChild<QLabel*>("messages");
    ASSERT_TRUE(text && preview && messages);
    EXPECT_EQ(preview->rotate(), 150);  // the edited control's settings
    const QImage before = preview->image();
    QTest::keyClicks(text, QStringLiteral("<w=7>Designed"));
    EXPECT_NE(preview->image(), before);
    EXPECT_EQ(preview->caption(), QStringLiteral("<w=7>Designed"));
    EXPECT_TRUE(messages->isHidden());
    QTest::keyClicks(text, QStringLiteral(" <q>"));
    EXPECT_FALSE(messages->isHidden());
    EXPECT_EQ(messages->text().toStdString(),
              "Unknown Tag in scrivet1.Caption: <Q> (at character 15)");
    for (int i = 0; i < 4; ++i) QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_TRUE(messages->isHidden());
    QTest::keyClicks(text, QStringLiteral(" <i>form"));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    driven = true;
  });
  edit->trigger();
  ASSERT_TRUE(driven);

  const QString caption = QStringLiteral("<w=7>Designed <i>form");
  EXPECT_EQ(widget->caption(), caption);
  // With a caption the placeholder is gone: the widget shows the control's picture alone.
  EXPECT_EQ(widget->grab().toImage().convertToFormat(QImage::Format_RGB32),
            widget->image().convertToFormat(QImage::Format_RGB32));
  EXPECT_TRUE(editor.form()->isDirty());
  // The caption is in the form's .ui text, though the property editor does not offer it.
  const QString ui = editor.form()->contents();
  EXPECT_TRUE(ui.contains(QStringLiteral("&lt;w=7&gt;Designed &lt;i&gt;form"))) << ui.toStdString();
  QUiLoader loader;
  loader.clearPluginPaths();
  loader.addPluginPath(QStringLiteral(SCRIVET_DESIGNER_PLUGIN_DIR));
  QByteArray bytes = ui.toUtf8();
  QBuffer buffer(&bytes);
  const std::unique_ptr<QWidget> loaded(loader.load(&buffer));
  ASSERT_NE(loaded, nullptr) << loader.errorString().toStdString();
  auto* restored = loaded->findChild<ScrivetWidget*>("scrivet1");
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->caption(), caption);
  EXPECT_EQ(restored->rotate(), 150);

  // The edit is a step of the form's history: undone, the caption and its entry are gone.
  editor.form()->commandHistory()->undo();
  EXPECT_TRUE(widget->caption().isEmpty());
  EXPECT_FALSE(editor.form()->contents().contains(QStringLiteral("Designed")));
}

}  // namespace
