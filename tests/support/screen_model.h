// The screen as a model in memory: 25 rows of cells, a cursor, a chosen start
// position. Tests check whole screens against it, row 25 and scrolling
// included.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"

namespace kelvo::platform {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attribute = normal_attribute;
};

class ScreenModel final : public Display {
 public:
  explicit ScreenModel(int width = 80, ScreenPosition start = {1, 1});

  int width() const override { return width_; }
  ScreenPosition start_position() const override { return start_; }
  void put_chars(ScreenPosition at, std::string_view run, std::uint8_t attribute) override;
  void next_row(int) override {}
  void scroll_window(std::uint8_t attribute) override;
  void place_cursor(ScreenPosition at, bool visible) override;
  void flush() override {}
  void close_down() override { closed_ = true; }

  // Row r (1..25) as text, trailing blanks removed.
  std::string row_text(int row) const;
  // Rows first..last joined with '\n', trailing blanks of each removed and
  // trailing empty rows dropped.
  std::string text(int first = 1, int last = screen_rows) const;
  const Cell& cell(int row, int column) const;
  void set_row_text(int row, const std::string& text);  // for setting up a screen

  ScreenPosition cursor() const { return cursor_; }
  bool cursor_visible() const { return cursor_visible_; }
  bool closed() const { return closed_; }
  int scroll_count() const { return scrolls_; }

 private:
  int width_;
  ScreenPosition start_;
  std::vector<std::vector<Cell>> cells_;  // [row-1][column-1]
  ScreenPosition cursor_;
  bool cursor_visible_ = true;
  bool closed_ = false;
  int scrolls_ = 0;
};

}  // namespace kelvo::platform
