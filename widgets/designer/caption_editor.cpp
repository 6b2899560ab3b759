#include "caption_editor.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/scrivet_widget.h"

namespace scrivet {

CaptionEditor::CaptionEditor(const ScrivetWidget& edited, QWidget* parent)
    : QDialog(parent),
      text_(new QPlainTextEdit(edited.caption())),
      preview_(new ScrivetWidget),
      messages_(new QLabel) {
  setWindowTitle(tr("Edit Caption"));
  text_->setObjectName(QStringLiteral("markup"));
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text_->setTabChangesFocus(true);
  preview_->setObjectName(edited.objectName());  // the messages name the control as the form does
  messages_->setObjectName(QStringLiteral("messages"));
  messages_->setWordWrap(true);
  messages_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  // The preview shows the caption over the edited control's own settings.
  for (const char* property : {"drawX", "drawY", "backColor", "foreColor", "rotate", "borderStyle",
                               "wrapText", "picture"}) {
    preview_->setProperty(property, edited.property(property));
  }
  // The control's messages for the text are the editor's to show: each box is answered with OK.
  connect(
      preview_, &ScrivetWidget::messageBoxRequested, this,
      [this](MessageBoxRequest* request) {
        // Where the mark-up caused it, the message says where, as scrivet-render does.
        shown_messages_ << (request->at() > 0
                                ? tr("%1 (at character %2)").arg(request->text()).arg(request->at())
                                : request->text());
        request->answer(1);
      },
      Qt::DirectConnection);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("&Mark-up:")));
  qobject_cast<QLabel*>(layout->itemAt(0)->widget())->setBuddy(text_);
  layout->addWidget(text_);
  layout->addWidget(preview_, 0, Qt::AlignHCenter);
  layout->addWidget(messages_);
  layout->addWidget(buttons);

  connect(text_, &QPlainTextEdit::textChanged, this, &CaptionEditor::ShowCaption);
  ShowCaption();
  text_->setFocus();
}

QString CaptionEditor::caption() const {
  return text_->toPlainText();
}

void CaptionEditor::ShowCaption() {
  shown_messages_.clear();
  preview_->setCaption(caption());
  messages_->setText(shown_messages_.join(QLatin1Char('\n')));
  messages_->setVisible(!shown_messages_.isEmpty());
}

}  // namespace scrivet
