// Console input records in, keys out: the keystrokes of the terminal key
// decoder's table, as a Windows console reports them.
#include "platform/console_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvo::platform {
namespace {

using namespace console_key;

// Windows' key codes for the keys below.
constexpr std::uint16_t vk_back = 0x08, vk_tab = 0x09, vk_return = 0x0D, vk_shift = 0x10, vk_control = 0x11,
                        vk_capital = 0x14, vk_escape = 0x1B, vk_home = 0x24, vk_up = 0x26, vk_right = 0x27,
                        vk_delete = 0x2E, vk_2 = 0x32, vk_a = 0x41, vk_q = 0x51, vk_x = 0x58, vk_numpad1 = 0x61,
                        vk_f1 = 0x70;

// The repeat count is the last parameter but the second field of the record, so rows that report a
// key once can leave it out. A row that sets it must also spell out the state: press(vk_a, u'a',
// 0, 3) expects 97 three times.
ConsoleKeyEvent press(std::uint16_t vk, char16_t character = 0, std::uint32_t state = 0, std::uint16_t repeat = 1) {
  return {true, repeat, vk, character, state};
}
ConsoleKeyEvent release(std::uint16_t vk, char16_t character = 0, std::uint32_t state = 0) {
  return {false, 1, vk, character, state};
}

// The left arrow is told by its kind, the rest by code. The named codes must be tested before the
// numeric fallback, or the rows would see their numbers instead.
std::string describe(const Key& key) {
  if (key.kind == KeyKind::left_arrow) return "<-";
  if (key.is(KeyCode::enter)) return "Enter";
  if (key.is(KeyCode::backspace)) return "BS";
  if (key.is(KeyCode::escape)) return "Esc";
  // A key with no character of its own reads "0", which still counts as a key and so differs from
  // an empty result.
  return std::to_string(key.code);
}

// Each record is translated once the keys before it are taken, as the
// keyboard does.
std::string translate(const std::vector<ConsoleKeyEvent>& events) {
  // A fresh translator for each call lets a CR or half a surrogate pair affect later records of
  // its own row, but not the next row.
  ConsoleKeyTranslator translator;
  std::string out;
  for (const ConsoleKeyEvent& event : events) {
    translator.translate(event);
    // One record can yield several keys or none, so the queue is drained until next_key returns
    // nothing.
    while (const auto key = translator.next_key()) {
      if (!out.empty()) out += ' ';
      out += describe(*key);
    }
  }
  return out;
}

// The keys are the describe() texts joined by single spaces; an empty string means that no key may
// come out.
struct Row {
  const char* what;
  std::vector<ConsoleKeyEvent> events;
  std::string keys;
};

TEST(ConsoleKeys, TableOfKeystrokes) {
  // An LF right after a CR is absorbed, once. CR CR LF LF thus gives three Enters, the first LF
  // being dropped, and a CR followed by an LF repeated twice gives two.
  const Row rows[] = {
      {"Enter", {press(vk_return, u'\r')}, "Enter"},
      {"Ctrl+Enter", {press(vk_return, u'\n', left_ctrl)}, "Enter"},
      {"pasted CR LF", {press(vk_return, u'\r'), press(vk_return, u'\n')}, "Enter"},
      {"CR CR, LF LF", {press(vk_return, u'\r'), press(vk_return, u'\r'), press(0, u'\n'), press(0, u'\n')},
       "Enter Enter Enter"},
      {"Backspace, Ctrl+Backspace", {press(vk_back, 8), press(vk_back, 127, left_ctrl)}, "BS BS"},
      {"Escape twice", {press(vk_escape, 27), press(vk_escape, 27)}, "Esc Esc"},
      // Records are whole keys: an Escape and a key after it never merge.
      {"Escape then [", {press(vk_escape, 27), press(0xDB, u'[')}, "Esc 91"},
      {"Left, grey and on the numeric pad", {press(0x25, 0, enhanced_key), press(0x25)}, "<- <-"},
      {"modified Left", {press(0x25, 0, left_ctrl | enhanced_key), press(0x25, 0, shift | enhanced_key),
                         press(0x25, 0, left_alt | enhanced_key)}, "0 0 0"},
      {"keys without a character", {press(vk_right), press(vk_up), press(vk_home), press(vk_delete), press(vk_f1)},
       "0 0 0 0 0"},
      {"control characters", {press(vk_tab, 9), press(vk_a, 1, left_ctrl), press(vk_2, 0, left_ctrl)}, "9 1 0"},
      {"modifiers alone", {press(vk_shift, 0, shift), press(vk_control, 0, left_ctrl), press(vk_menu, 0, left_alt),
                           press(vk_capital), press(vk_a, u'A', shift)}, "65"},
      {"releases", {release(vk_a, u'a'), release(vk_return, u'\r')}, ""},
      {"Alt+x", {press(vk_x, u'x', left_alt)}, "0"},
      {"AltGr+Q types @", {press(vk_q, u'@', right_alt | left_ctrl)}, "64"},
      {"Alt+numpad 130", {press(vk_menu, 0, left_alt), press(vk_numpad1, 0, left_alt), release(vk_numpad1, 0, left_alt),
                          release(vk_menu, u'\u00E9')}, "130"},
      {"glyphs", {press(0, u'\u00E9'), press(0, u'\u00C7'), press(0, u'\u2591'), press(0, u'\u00A0')},
       "130 128 176 255"},
      {"no glyph", {press(0, u'\u20AC')}, "0"},
      {"surrogate pair", {press(0, u'A'), press(0, 0xD83D), press(0, 0xDE00), press(0, u'z')}, "65 0 122"},
      {"broken pairs", {press(0, 0xD83D), press(0, u'A'), press(0, 0xDE00), press(0, 0xD83D), press(0x25)},
       "0 65 0 0 <-"},
      {"repeats", {press(vk_a, u'a', 0, 3), press(0x25, 0, 0, 2), press(vk_a, u'b', 0, 0)}, "97 97 97 <- <- 98"},
      {"CR then repeated LF", {press(vk_return, u'\r'), press(0, u'\n', 0, 2)}, "Enter Enter"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
  // failed.
  for (const Row& row : rows) EXPECT_EQ(translate(row.events), row.keys) << row.what;
}

TEST(ConsoleKeys, ClearDropsQueuedKeysAndTheCrJustSeen) {
  ConsoleKeyTranslator translator;
  translator.translate(press(vk_a, u'a', 0, 5));
  // The CR has to be the last record before clear(), so that an LF sent next would be absorbed if
  // the CR were still remembered.
  translator.translate(press(vk_return, u'\r'));
  translator.clear();
  EXPECT_TRUE(translator.empty());
  translator.translate(press(0, u'\n'));
  const auto key = translator.next_key();
  // ASSERT stops the test here, since the next line dereferences the optional.
  ASSERT_TRUE(key.has_value());
  EXPECT_TRUE(key->is(KeyCode::enter));
  // The LF's Enter is the only key left: neither the five queued letters nor the CR's own Enter
  // survived.
  EXPECT_FALSE(translator.next_key().has_value());
}

}  // namespace
}  // namespace kelvo::platform
