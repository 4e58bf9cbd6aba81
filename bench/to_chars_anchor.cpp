// The anchor of the sweep's benchmark: a plain C++ program that writes the
// very text of a CSV sweep with std::to_chars and no arithmetic model. Its
// figures come from a file made beforehand from the sweep's own CSV
// ("convert", not timed), one fixed-size record of typed fields a row, so
// that "print" only formats and writes, as the sweep's records do.
//
//   to_chars_anchor convert < sweep.csv > fields.bin
//   to_chars_anchor print fields.bin > sweep-again.csv   (the same bytes)
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum Kind : std::uint8_t { empty, single, binary64, yes, no };

struct Field {
  Kind kind;
  unsigned char value[8];
};

// A column is a Single where the calculator stores one: the frequency, the
// bandwidth, each environment's density and noise; every other figure is a double.
bool single_column(const std::string& name) {
  for (const char* end : {"_mhz", "_khz", "_density_dbw_hz", "_noise_dbw"})
    if (name.size() >= std::strlen(end) && name.compare(name.size() - std::strlen(end), std::string::npos, end) == 0)
      return true;
  return false;
}

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = line.find(',', from);
    parts.push_back(line.substr(from, comma - from));
    if (comma == std::string::npos) return parts;
    from = comma + 1;
  }
}

int convert() {
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::vector<std::string> names = split(line);
  const std::uint32_t header_size = static_cast<std::uint32_t>(line.size());
  const std::uint32_t columns = static_cast<std::uint32_t>(names.size());
  std::fwrite(&header_size, sizeof header_size, 1, stdout);
  std::fwrite(&columns, sizeof columns, 1, stdout);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::vector<Field> row(columns);
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> parts = split(line);
    if (parts.size() != columns) return 1;
    for (std::size_t i = 0; i < columns; ++i) {
      const std::string& p = parts[i];
      Field& f = row[i];
      std::memset(&f, 0, sizeof f);
      if (p.empty()) {
        f.kind = empty;
      } else if (p == "true" || p == "false") {
        f.kind = p == "true" ? yes : no;
      } else if (single_column(names[i])) {
        float x = 0;
        std::from_chars(p.data(), p.data() + p.size(), x);
        f.kind = single;
        std::memcpy(f.value, &x, sizeof x);
      } else {
        double x = 0;
        std::from_chars(p.data(), p.data() + p.size(), x);
        f.kind = binary64;
        std::memcpy(f.value, &x, sizeof x);
      }
    }
    std::fwrite(row.data(), sizeof(Field), columns, stdout);
  }
  return 0;
}

int print(const char* path) {
  const int fd = open(path, O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return 1;
  const auto size = static_cast<std::size_t>(st.st_size);
  const auto* data = static_cast<const unsigned char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
  if (data == MAP_FAILED) return 1;
  std::uint32_t header_size = 0;
  std::uint32_t columns = 0;
  std::memcpy(&header_size, data, 4);
  std::memcpy(&columns, data + 4, 4);
  static char out[1 << 18];
  std::size_t used = 0;
  const auto flush = [&] {
    std::size_t done = 0;
    while (done < used) {
      const ssize_t n = write(1, out + done, used - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    used = 0;
    return true;
  };
  std::memcpy(out, data + 8, header_size);
  used = header_size;
  out[used++] = '\r';
  out[used++] = '\n';
  const unsigned char* p = data + 8 + header_size;
  const unsigned char* end = data + size;
  const std::size_t row_size = sizeof(Field) * columns;
  for (; p + row_size <= end; p += row_size) {
    if (sizeof out - used < 64 * columns && !flush()) return 1;
    for (std::uint32_t i = 0; i < columns; ++i) {
      Field f;
      std::memcpy(&f, p + i * sizeof(Field), sizeof f);
      char* at = out + used;
      if (i != 0) *at++ = ',';
      switch (f.kind) {
        case empty: break;
        case yes: std::memcpy(at, "true", 4); at += 4; break;
        case no: std::memcpy(at, "false", 5); at += 5; break;
        case single: {
          float x;
          std::memcpy(&x, f.value, sizeof x);
          at = std::to_chars(at, out + sizeof out, x).ptr;
          break;
        }
        case binary64: {
          double x;
          std::memcpy(&x, f.value, sizeof x);
          at = std::to_chars(at, out + sizeof out, x).ptr;
          break;
        }
      }
      used = static_cast<std::size_t>(at - out);
    }
    out[used++] = '\r';
    out[used++] = '\n';
  }
  return flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "convert") == 0) return convert();
  if (argc == 3 && std::strcmp(argv[1], "print") == 0) return print(argv[2]);
  std::fputs("usage: to_chars_anchor convert < sweep.csv > fields.bin | print fields.bin\n", stderr);
  return 2;
}
