// A Scrivet placed directly on a real container as "Scrivet1", with every platform call it
// makes written down as one short line: the clearest expected output of a render pass.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/container.h"
#include "host/gdi.h"
#include "host/gdi_objects.h"
#include "host/message_service.h"
#include "host/observer.h"
#include "scrivet.h"

namespace scrivet::testing {

inline std::string Utf8(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

inline std::string Number(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return buffer;
}

struct PrintCall {
  std::u16string text;
  float x, y, x_after, y_after;
};

// Records the platform calls as lines:
//   Changed <key> | Cls | Font#n <height> <escapement> <weight> <italic><underline><strike> <face>
//   | Select #n | Delete #n | Print '<text>' | Box <text> | Event <name>
// Font handles are numbered in the order they were made (#0: no font).
class Trace : public host::PlatformObserver {
 public:
  void OnPropertyChanged(std::u16string_view key) override { Add("Changed " + Utf8(key)); }
  void OnCls() override { Add("Cls"); }
  void OnCreateFont(const host::CreateFontArgs& args, host::Hfont font) override {
    fonts_created.push_back(args);
    if (font != 0) numbers_[font] = static_cast<int>(++made_);
    const auto& n = args.numbers;
    Add("Font" + Name(font) + " " + std::to_string(n[0]) + " " + std::to_string(n[2]) + " " +
        std::to_string(n[4]) + " " + Flag(n[5]) + Flag(n[6]) + Flag(n[7]) + " " + args.face_name);
  }
  void OnSelectObject(host::Hdc, host::Hgdiobj object) override { Add("Select " + Name(object)); }
  void OnDeleteObject(host::Hgdiobj object) override { Add("Delete " + Name(object)); }
  void OnPrint(std::u16string_view text, float x, float y, float x_after, float y_after) override {
    prints.push_back({std::u16string(text), x, y, x_after, y_after});
    Add("Print '" + Utf8(text) + "'");
  }
  void OnMsgBox(std::u16string_view text, int buttons, std::u16string_view title) override {
    boxes.push_back(Utf8(text));
    box_buttons.push_back(buttons);
    box_titles.push_back(Utf8(title));
    Add("Box " + Utf8(text));
  }
  void OnRaiseEvent(std::u16string_view event) override { Add("Event " + Utf8(event)); }

  void Clear() {
    lines.clear();
    prints.clear();
    boxes.clear();
    box_buttons.clear();
    box_titles.clear();
    fonts_created.clear();
    numbers_ = {{0, 0}};
    made_ = 0;
  }
  // The lines that are neither the change reports nor the clear: the pass itself.
  std::vector<std::string> PassLines() const {
    std::vector<std::string> out;
    for (const auto& line : lines) {
      if (line != "Cls" && !line.starts_with("Changed ")) out.push_back(line);
    }
    return out;
  }
  int Count(std::string_view line) const {
    int count = 0;
    for (const auto& l : lines) count += l == line;
    return count;
  }

  std::vector<std::string> lines;
  std::vector<PrintCall> prints;
  std::vector<std::string> boxes;
  std::vector<int> box_buttons;
  std::vector<std::string> box_titles;
  std::vector<host::CreateFontArgs> fonts_created;

 private:
  static std::string Flag(std::int32_t v) { return v == -1 ? "1" : v == 0 ? "0" : "?"; }
  std::string Name(host::Hgdiobj object) const {
    const auto found = numbers_.find(object);
    return found == numbers_.end() ? "#?" : "#" + std::to_string(found->second);
  }
  void Add(std::string line) { lines.push_back(std::move(line)); }

  std::map<host::Hgdiobj, int> numbers_{{0, 0}};
  std::size_t made_ = 0;
};

// Answers every box with OK, silently: the trace has it.
class QuietMessages : public host::MessageService {
 public:
  int Show(std::u16string_view, int, std::u16string_view) override { return 1; }
};

class ControlTest : public ::testing::Test {
 protected:
  ControlTest() : placed(container.Place(control, u"Scrivet1")) {
    host::SetMessageService(&messages);
    host::SetPlatformObserver(&trace);
    fonts_before = host::LiveFontCount();
  }
  ~ControlTest() override {
    host::SetPlatformObserver(nullptr);
    host::SetMessageService(nullptr);
  }
  void TearDown() override {
    // No run font outlives its pass, whatever the pass met.
    EXPECT_EQ(host::LiveFontCount(), fonts_before);
  }

  // The advance of text in the run font the pass makes for Arial at the given height.
  float RunWidth(std::u16string_view text, std::int32_t height = -13, std::int32_t weight = 400,
                 const char* face = "Arial") {
    host::SetPlatformObserver(nullptr);
    const host::Hfont font =
        host::CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, 1, 7, 16, 2, 0, face);
    host::SelectObject(control.hDC(), font);
    const float width = control.TextWidth(text);
    host::DeleteObject(font);
    host::SetPlatformObserver(&trace);
    return width;
  }

  Scrivet control;
  host::Container container;
  host::PlacedControl& placed;
  QuietMessages messages;
  Trace trace;
  std::size_t fonts_before = 0;
};

}  // namespace scrivet::testing
