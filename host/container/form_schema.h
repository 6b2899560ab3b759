// The schema of host documents (platform-internal): a form's JSON document read into its design
// settings, every key checked, and written back. The keys are described with FormDesign.
#pragma once

#include <QByteArray>
#include <QString>

#include "host/form.h"

namespace host {

// A document that cannot be understood; the reason names the place and what is wrong.
class BadForm {
 public:
  explicit BadForm(QString reason) : reason_(std::move(reason)) {}
  const QString& reason() const { return reason_; }

 private:
  QString reason_;
};

// Raises BadForm for anything that is not a form document of a version this program reads.
FormDesign FormFromJson(const QByteArray& text);
QByteArray FormToJson(const FormDesign& form);

}  // namespace host
