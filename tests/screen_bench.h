// The screen model, a scripted keyboard and a print stream on them, with an
// arithmetic environment for the number items: what most console tests print on.
#pragma once

#include <string>

#include "console/print_stream.h"
#include "tests/support/scripted_keyboard.h"
#include "tests/support/screen_model.h"
#include "runtime/run_error.h"

namespace kelvo {

struct ScreenBench {
  explicit ScreenBench(int width = 80, platform::ScreenPosition start = {1, 1})
      : screen(width, start), stream(open_print_stream(screen, keys)) {}

  // Dots from column 1 up to the given column on the current row.
  void at_column(int column) {
    stream.column = 1;
    write_chars(stream, std::string(static_cast<std::size_t>(column - 1), '.'));
  }

  platform::ScriptedKeyboard keys;
  platform::ScreenModel screen;
  PrintStream stream;
  ArithmeticEnvironment env;
};

}  // namespace kelvo
