// Text in each script the fonts of a fresh machine must draw, and emoji sequences of each kind:
// the samples that tests of faces, pictures and documents all go through.
#pragma once

struct ScriptSample {
  const char* name;
  const char* text;  // UTF-8
  bool emoji;        // drawn from the colour emoji font
};

inline constexpr ScriptSample kScriptSamples[] = {
    {"Latin", "Hello, world", false},
    {"Greek", "\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03BA\u03CC\u03C3\u03BC\u03B5",
     false},
    {"Cyrillic", "\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440", false},
    {"Arabic", "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", false},
    {"Hebrew", "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", false},
    {"Devanagari", "\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E",
     false},
    {"Khmer", "\u179F\u17BD\u179F\u17D2\u178F\u17B8 \u1796\u17B7\u1797\u1796\u179B\u17C4\u1780",
     false},
    {"Thai", "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E0A\u0E32\u0E27\u0E42\u0E25\u0E01", false},
    {"Chinese", "\u4F60\u597D\uFF0C\u4E16\u754C", false},
    {"Japanese", "\u3053\u3093\u306B\u3061\u306F\u4E16\u754C", false},
    {"emoji", "\U0001F600", true},
    {"skin tone", "\U0001F44D\U0001F3FD", true},
    {"family", "\U0001F468\u200D\U0001F469\u200D\U0001F467", true},
    {"flag", "\U0001F1E9\U0001F1EA", true},
    {"keycap", "1\uFE0F\u20E3", true},
};
