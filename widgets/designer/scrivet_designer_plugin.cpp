#include "scrivet_designer_plugin.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QExtensionManager>

#include "caption_task_menu.h"
#include "host/errors.h"
#include "host/library_resources.h"
#include "host/registry.h"
#include "widgets/scrivet_widget.h"

namespace scrivet {
namespace {

// The toolbox image in a control library, from its file.
QIcon IconOf(const std::string& library) {
  const auto resources = host::ReadModuleResources(library);
  const auto bitmap = resources.find(host::kToolboxBitmapResource);
  if (bitmap == resources.end()) return {};
  QImage image;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bitmap->second.data()),
                          static_cast<int>(bitmap->second.size()), "BMP")) {
    return {};
  }
  return QIcon(QPixmap::fromImage(image));
}

// The toolbox image of the library registered for the control, as the classic toolboxes showed
// it; no icon when nothing is registered or the library carries none. An entry whose library
// cannot be read is passed over for a later registry's, as creating the control passes it over.
QIcon ToolboxIcon() {
  const QString control = QStringLiteral("Scrivet_Control_Demo.Scrivet");
  std::string why;
  for (const host::RegistryListing& listing : host::ListRegistries()) {
    for (const host::RegistryEntry& entry : listing.entries) {
      if (QString::fromStdString(entry.progid).compare(control, Qt::CaseInsensitive) != 0) {
        continue;
      }
      try {
        return IconOf(entry.library);
      } catch (const host::PlatformError& error) {
        why = error.what();
      }
    }
  }
  if (!why.empty()) qWarning("Scrivet Designer plug-in: no toolbox image: %s", why.c_str());
  return {};
}

}  // namespace

ScrivetWidgetDesigner::ScrivetWidgetDesigner(QObject* parent) : QObject(parent) {}

QString ScrivetWidgetDesigner::name() const {
  return QStringLiteral("scrivet::ScrivetWidget");
}
QString ScrivetWidgetDesigner::group() const {
  return QStringLiteral("Display Widgets");
}
QString ScrivetWidgetDesigner::toolTip() const {
  return QStringLiteral("Scrivet: a caption in inline mark-up, painted run by run");
}
QString ScrivetWidgetDesigner::whatsThis() const {
  return QStringLiteral(
      "The Scrivet control, created from the registry: a caption written in a small inline "
      "mark-up language, each run in its own face, size, weight, colour and rotation.");
}
QString ScrivetWidgetDesigner::includeFile() const {
  return QStringLiteral("widgets/scrivet_widget.h");
}
QIcon ScrivetWidgetDesigner::icon() const {
  return ToolboxIcon();
}
bool ScrivetWidgetDesigner::isContainer() const {
  return false;
}
QWidget* ScrivetWidgetDesigner::createWidget(QWidget* parent) {
  auto* widget = new ScrivetWidget(parent);
  if (form_editor_) new DesignTimePlaceholder(widget);  // not in a form QUiLoader builds
  return widget;
}
QString ScrivetWidgetDesigner::domXml() const {
  return QStringLiteral(
      "<ui language=\"c++\">\n"
      " <widget class=\"scrivet::ScrivetWidget\" name=\"scrivet1\"/>\n"
      "</ui>\n");
}
bool ScrivetWidgetDesigner::isInitialized() const {
  return initialized_;
}
void ScrivetWidgetDesigner::initialize(QDesignerFormEditorInterface* core) {
  if (initialized_) return;
  initialized_ = true;
  // QUiLoader initialises the plug-in without a form editor.
  if (!core || !core->extensionManager()) return;
  form_editor_ = true;
  QExtensionManager* manager = core->extensionManager();
  manager->registerExtensions(new CaptionTaskMenuFactory(manager),
                              Q_TYPEID(QDesignerTaskMenuExtension));
}

// The plug-in is the description's QObject parent and deletes it; the list holds plain pointers.
ScrivetDesignerPlugin::ScrivetDesignerPlugin(QObject* parent)
    : QObject(parent), widgets_{new ScrivetWidgetDesigner(this)} {}

QList<QDesignerCustomWidgetInterface*> ScrivetDesignerPlugin::customWidgets() const {
  return widgets_;
}

}  // namespace scrivet
