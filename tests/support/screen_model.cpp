// The in-memory screen: cells, cursor and scroll exactly as the print stream
// drives them, with readers for tests.
#include "tests/support/screen_model.h"

#include <cassert>

namespace kelvo::platform {

ScreenModel::ScreenModel(int width, ScreenPosition start)
    : width_(width),
      start_(start),
      cells_(screen_rows, std::vector<Cell>(static_cast<std::size_t>(width))),
      cursor_(start) {
  assert(width == 80 || width == 40);
}

void ScreenModel::put_chars(ScreenPosition at, std::string_view run, std::uint8_t attribute) {
  // Rows count from 1, and at() throws for a row outside the screen; row 0 fails too, since -1
  // becomes a huge index.
  auto& cells = cells_.at(static_cast<std::size_t>(at.row - 1));
  // A run has to fit in its row, as nothing here wraps: at width 80, column 80 takes one
  // character.
  assert(at.column >= 1 && at.column - 1 + static_cast<int>(run.size()) <= width_);
  for (std::size_t i = 0; i < run.size(); ++i)
    cells[static_cast<std::size_t>(at.column - 1) + i] = Cell{static_cast<std::uint8_t>(run[i]), attribute};
}

void ScreenModel::scroll_window(std::uint8_t attribute) {
  // Row 25 stays as it was: only the output window (rows 1..24) moves.
  for (int row = 1; row < window_rows; ++row) cells_[row - 1] = cells_[row];
  // The copies above leave row 24 duplicated in row 23, so it is blanked in the caller's
  // attribute.
  cells_[window_rows - 1].assign(static_cast<std::size_t>(width_), Cell{' ', attribute});
  ++scrolls_;
}

void ScreenModel::place_cursor(ScreenPosition at, bool visible) {
  cursor_ = at;
  cursor_visible_ = visible;
}

const Cell& ScreenModel::cell(int row, int column) const {
  return cells_.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
}

std::string ScreenModel::row_text(int row) const {
  std::string line;
  for (const Cell& c : cells_.at(static_cast<std::size_t>(row - 1))) line.push_back(static_cast<char>(c.ch));
  // For an all-blank row the search gives npos, and npos + 1 is 0, so the whole line is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::string ScreenModel::text(int first, int last) const {
  std::string all;
  std::size_t kept = 0;
  for (int row = first; row <= last; ++row) {
    if (row > first) all.push_back('\n');
    all += row_text(row);
    // Remembers the length up to the last non-empty row: "A", "", "B", "" builds "A\n\nB\n" and is
    // cut to 4 characters, keeping the inner gap.
    if (!row_text(row).empty()) kept = all.size();
  }
  all.resize(kept);
  return all;
}

void ScreenModel::set_row_text(int row, const std::string& text) {
  auto& cells = cells_.at(static_cast<std::size_t>(row - 1));
  // Short text is padded with blanks, excess is ignored, and attributes stay unchanged.
  for (std::size_t i = 0; i < cells.size(); ++i)
    cells[i].ch = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
}

}  // namespace kelvo::platform
