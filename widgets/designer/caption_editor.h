// The caption editor of the Designer plug-in: the mark-up in a multi-line text box, a preview
// drawn by the control itself as the text changes, and the control's messages for the text
// listed in the dialog instead of shown as boxes.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;

namespace scrivet {

class ScrivetWidget;

class CaptionEditor : public QDialog {
  Q_OBJECT

 public:
  // Edits the caption of `edited`; the preview takes its other properties.
  explicit CaptionEditor(const ScrivetWidget& edited, QWidget* parent = nullptr);

  QString caption() const;

 private:
  void ShowCaption();

  QPlainTextEdit* text_;
  ScrivetWidget* preview_;
  QLabel* messages_;
  QStringList shown_messages_;
};

}  // namespace scrivet
