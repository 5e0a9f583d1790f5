// Test harness for the kirvatls frame: the application on a headless 80 x 25 screen with fake
// services (a settable time of day, recorded interpreter runs (command lines and shells), standard output and ends of the
// process), and steps that run one after another whenever the program waits for input, so a
// test can look at the screen between keys. For tests only.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/textui/headless_backend.h"
#include "tools/shell/tools_application.h"

namespace kirva::shell::testing {

class ShellHarness {
 public:
  explicit ShellHarness(int width = 80, int height = 25, textui::PaletteMode mode = textui::PaletteMode::kColor)
      : backend(width, height, mode) {
    backend.SetIdleHook([this] { NextStep(); });
  }

  void Start(const std::vector<std::string>& parameters, std::optional<ColourScheme> scheme = std::nullopt,
             SavedScreen saved = {}) {
    FrameServices services;
    services.time_of_day = [this] { return time; };
    services.run_command_line = [this](const std::string& line) { command_lines.push_back(line); };
    services.run_shell = [this] { ++shells; };
    services.write_standard_output = [this](const std::string& text) { standard_output += text; };
    services.wait_for_key = [this] { ++key_waits; };
    services.terminate = [this](int code) { terminate_codes.push_back(code); };
    app = std::make_unique<ToolsApplication>(backend, ParseStartOptions(parameters), std::move(saved), scheme,
                                             std::move(services));
  }

  // Steps run in order, one each time the program finds no input; after the last one the
  // backend closes (every modal run ends with Cancel, the program with Quit).
  void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }
  void ThenKey(textui::KeyCode key) { Then([this, key] { backend.PushKey(key); }); }
  void ThenText(const std::string& text) { Then([this, text] { backend.PushText(text); }); }
  void ThenCommand(std::uint16_t command) {
    Then([this, command] { backend.PushEvent(textui::Event::Command(command)); });
  }

  // Runs the event loop; true when it ended by the quit command rather than by the script's end.
  bool Run() {
    app->Run();
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps never ran";
    return !backend.Closed();
  }

  std::string Row(int y) {
    app->UpdateScreen();
    return app->Screen().Text(y);
  }
  textui::Cell At(int x, int y) {
    app->UpdateScreen();
    return app->Screen().At(x, y);
  }
  bool ScreenHas(const std::string& text) {
    for (int y = 0; y < app->Size().y; ++y) {
      if (Row(y).find(text) != std::string::npos) return true;
    }
    return false;
  }

  textui::HeadlessBackend backend;
  std::unique_ptr<ToolsApplication> app;
  TimeOfDay time{13, 5, 9};
  std::vector<std::string> command_lines;
  int shells = 0;
  std::string standard_output;
  int key_waits = 0;
  std::vector<int> terminate_codes;

 private:
  void NextStep() {
    if (steps_.empty()) {
      backend.Close();
      return;
    }
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step();
  }

  std::deque<std::function<void()>> steps_;
};

}  // namespace kirva::shell::testing
