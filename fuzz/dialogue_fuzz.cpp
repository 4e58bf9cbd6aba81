// Fuzz target for the whole dialogue, in-process on the screen model. Input:
// one byte for the width (bit 0: 40 columns, else 80), one each for the
// start row and column, one for the user break (0: none, n: before key n),
// then the keys, one byte each, with 0xFF as an escape: 0xFF 0x00 is the Left
// arrow, 0xFF 0x01 a wake-up without a key, 0xFF and any other byte that
// byte's key. The keys run out as an end of input.
//
// Whatever the keys, a run ends with status 0 or 1, closes the display down,
// explains a failure by at most one line, and leaves nothing behind: the
// rounding mode is to nearest again, and the same keys give the same screen a
// second time.
#include <cfenv>
#include <string>

#include "calc/calculator.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/screen_model.h"
#include "tests/support/scripted_keyboard.h"

namespace {

using kelvo::platform::Key;
using kelvo::platform::KeyKind;
using kelvo::platform::ScreenModel;
using kelvo::platform::ScreenPosition;
using kelvo::platform::ScriptedKeyboard;

constexpr std::uint8_t key_escape = 0xFF;

struct RunSetup {
  int width = 80;
  ScreenPosition start;
  std::size_t break_before = 0;  // 0: no break
  std::string_view keys;
};

RunSetup read_setup(kelvo::fuzz::InputReader& input) {
  RunSetup setup;
  setup.width = (input.byte() & 1) != 0 ? 40 : 80;
  setup.start.row = 1 + input.byte() % kelvo::platform::screen_rows;
  setup.start.column = 1 + input.byte() % setup.width;
  setup.break_before = input.byte();
  setup.keys = input.rest();
  return setup;
}

void type_keys(ScriptedKeyboard& keyboard, std::string_view keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto code = static_cast<std::uint8_t>(keys[i]);
    if (code == key_escape && i + 1 < keys.size()) {
      code = static_cast<std::uint8_t>(keys[++i]);
      if (code == 0) {
        keyboard.press(Key{KeyKind::left_arrow, 0});
        continue;
      }
      if (code == 1) {
        keyboard.press(Key{KeyKind::none, 0});
        continue;
      }
    }
    keyboard.press(Key{KeyKind::character, code});
  }
}

struct RunResult {
  kelvo::RunOutcome outcome;
  std::string screen;
  std::string attributes;
  ScreenPosition cursor;
};

RunResult run_once(const RunSetup& setup) {
  ScreenModel screen(setup.width, setup.start);
  ScriptedKeyboard keyboard;
  type_keys(keyboard, setup.keys);
  if (setup.break_before > 0) keyboard.break_after(setup.break_before - 1);

  RunResult result;
  result.outcome = kelvo::run_calculator(screen, keyboard);
  FUZZ_CHECK(screen.closed());
  FUZZ_CHECK(std::fegetround() == FE_TONEAREST);
  result.screen = screen.text();
  for (int row = 1; row <= kelvo::platform::screen_rows; ++row)
    for (int column = 1; column <= setup.width; ++column)
      result.attributes.push_back(static_cast<char>(screen.cell(row, column).attribute));
  result.cursor = screen.cursor();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelvo::fuzz::InputReader input(data, size);
  const RunSetup setup = read_setup(input);

  const RunResult first = run_once(setup);
  const kelvo::RunOutcome& outcome = first.outcome;
  FUZZ_CHECK(outcome.exit_status == 0 || outcome.exit_status == 1);
  FUZZ_CHECK(outcome.exit_status == 1 || outcome.diagnostic.empty());
  FUZZ_CHECK(outcome.diagnostic.empty() ||
             (outcome.diagnostic.rfind("kelvo: ", 0) == 0 && outcome.diagnostic.find('\n') == std::string::npos));
  FUZZ_CHECK(first.cursor.row >= 1 && first.cursor.row <= kelvo::platform::screen_rows);
  FUZZ_CHECK(first.cursor.column >= 1 && first.cursor.column <= setup.width);

  const RunResult second = run_once(setup);
  FUZZ_CHECK(second.outcome.exit_status == outcome.exit_status);
  FUZZ_CHECK(second.outcome.diagnostic == outcome.diagnostic);
  FUZZ_CHECK(second.screen == first.screen);
  FUZZ_CHECK(second.attributes == first.attributes);
  FUZZ_CHECK(second.cursor.row == first.cursor.row && second.cursor.column == first.cursor.column);
  return 0;
}
