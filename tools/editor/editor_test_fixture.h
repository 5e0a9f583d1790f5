// A small harness for the editor's tests: an editor filling a window on a headless test
// program, a clipboard editor, a dialog function that records every number it is asked for
// and answers as the test says, and verbs to type, press keys and send commands.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textui/commands.h"
#include "platform/textui/test_app.h"
#include "platform/textui/window.h"
#include "tools/editor/editor.h"
#include "tools/editor/editor_commands.h"
#include "tools/editor/indicator.h"

namespace editor {

class EditorHarness {
 public:
  explicit EditorHarness(TextPos buffer_size = 8192) {
    auto w = std::make_unique<textui::Window>(textui::Rect(0, 0, 80, 23), "Test");
    indicator = w->Insert(std::make_unique<Indicator>(textui::Rect(2, 22, 16, 23)));
    ed = w->Insert(std::make_unique<Editor>(w->InteriorRect(), nullptr, nullptr, indicator, buffer_size));
    window = app.GetDesktop()->Insert(std::move(w));
    ed->dialog = [this](int number, DialogRequest& r) {
      asked.push_back(number);
      return answer ? answer(number, r) : textui::cmCancel;
    };
    ed->Select();
    clip = std::make_unique<Editor>(textui::Rect(0, 0, 10, 1), nullptr, nullptr, nullptr, buffer_size / 3 + 1);
    clip->undo_allowed = false;
    Editor::clipboard = clip.get();
  }
  ~EditorHarness() { Editor::clipboard = nullptr; }

  void Key(textui::KeyCode key, uint8_t shift = 0) {
    textui::Event e = textui::Event::Key(key, shift);
    ed->HandleEvent(e);
  }
  void Keys(std::initializer_list<textui::KeyCode> keys) {
    for (textui::KeyCode k : keys) Key(k);
  }
  void Type(std::string_view text) {
    for (char c : text) Key(c == '\r' ? textui::kbEnter : textui::CharCode(static_cast<uint8_t>(c)));
  }
  void Command(uint16_t command) { ed->ExecuteCommand(command); }
  // The text with each CR LF shown as '|'.
  std::string Lines() const {
    std::string t = ed->Text(), out;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
        out += '|';
        ++i;
      } else {
        out += t[i];
      }
    }
    return out;
  }
  int Count(int number) const {
    int n = 0;
    for (int a : asked) n += a == number;
    return n;
  }

  textui::HeadlessBackend backend{80, 25};
  textui::TestApp app{backend};
  textui::Window* window = nullptr;
  Indicator* indicator = nullptr;
  Editor* ed = nullptr;
  std::unique_ptr<Editor> clip;
  std::vector<int> asked;
  std::function<uint16_t(int, DialogRequest&)> answer;
};

}  // namespace editor
