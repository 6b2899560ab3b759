/*
 * Turns each observed call into one line of JSON at the end of the caller's string, which must
 * outlive the writer. The handlers gather their arguments into a QJsonObject and pass it to Write,
 * which adds the operation and the line end. No state is kept between calls, so the lines stand in
 * the order the calls arrived.
 */
#include "tools/trace_writer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "qstring.h"

namespace tools {
namespace {

QJsonValue Handle(std::uintptr_t handle) {
  // QJsonValue has no constructor for unsigned integers; qint64 keeps the handle a whole number.
  return static_cast<qint64>(handle);
}

// The operation passes through a one-element array so that Qt quotes and escapes it: ["Cls"]
// without its first and last characters is "Cls".
void Write(std::string& out, const char* op, const QJsonObject& fields) {
  // QJsonObject sorts its keys; the operation is put in front by hand.
  QByteArray line = "{\"op\":" + QJsonDocument(QJsonArray{QString::fromLatin1(op)})
                                     .toJson(QJsonDocument::Compact)
                                     .mid(1)
                                     .chopped(1);
  const QByteArray rest = QJsonDocument(fields).toJson(QJsonDocument::Compact);
  // No fields serialise as {}, two characters, and the line is simply closed. Otherwise a comma
  // replaces the opening brace: {"font":5} becomes ,"font":5}.
  line += rest.size() > 2 ? "," + rest.mid(1) : QByteArray("}");
  line += '\n';
  out.append(line.constData(), static_cast<std::size_t>(line.size()));
}

}  // namespace

void TraceWriter::OnPropertyChanged(std::u16string_view key) {
  Write(out_, "PropertyChanged", {{"key", ToQString(key)}});
}

void TraceWriter::OnCls() {
  Write(out_, "Cls", {});
}

void TraceWriter::OnCreateFont(const host::CreateFontArgs& args, host::Hfont font) {
  QJsonArray values;
  for (std::int32_t number : args.numbers) values.append(number);
  // The face name is CreateFontA's last argument, so it follows the numbers.
  values.append(QString::fromStdString(args.face_name));
  Write(out_, "CreateFontA", {{"args", values}, {"font", Handle(font)}});
}

void TraceWriter::OnSelectObject(host::Hdc, host::Hgdiobj object) {
  Write(out_, "SelectObject", {{"font", Handle(object)}});
}

void TraceWriter::OnDeleteObject(host::Hgdiobj object) {
  Write(out_, "DeleteObject", {{"font", Handle(object)}});
}

void TraceWriter::OnPrint(std::u16string_view text, float x, float y, float x_after,
                          float y_after) {
  Write(
      out_, "Print",
      {{"text", ToQString(text)}, {"x", x}, {"y", y}, {"x_after", x_after}, {"y_after", y_after}});
}

void TraceWriter::OnError(const host::ErrObject* cause, std::size_t at) {
  QJsonObject fields;
  // Characters count from 1, so 0 means that no place is known.
  if (at != 0) fields[QLatin1String("at")] = static_cast<qint64>(at);
  if (cause != nullptr) {
    fields[QLatin1String("number")] = cause->number;
    fields[QLatin1String("description")] = ToQString(cause->description);
  }
  Write(out_, "Error", fields);
}

void TraceWriter::OnMsgBox(std::u16string_view text, int buttons, std::u16string_view title) {
  Write(out_, "MsgBox",
        {{"text", ToQString(text)}, {"buttons", buttons}, {"title", ToQString(title)}});
}

void TraceWriter::OnRaiseEvent(std::u16string_view event) {
  Write(out_, "RaiseEvent", {{"event", ToQString(event)}});
}

}  // namespace tools
