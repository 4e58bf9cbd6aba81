// The number text against glibc on the same inputs: the free format of Singles
// and Extended values, the table's fixed field, the digit generator alone, and
// reading an entry.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "console/decimal_digits.h"
#include "console/fixed_field.h"
#include "console/free_format.h"
#include "console/number_syntax.h"
#include "tests/host_long_double.h"

namespace kelvo {
namespace {

// Singles as a report holds them: the worked example's table and received-noise
// figures, and a few other magnitudes the dialogue meets.
const std::vector<Single>& report_values() {
  static const std::vector<Single> values = {
      -182.6f, -142.6f, 21.4f, -186.9f, 17.1f, -207.6f, -3.6f, 6.0f,  34.0f,
      40.0f,   -130.0f, -100.0f, 2.24f, 7.09f, 7.26f,  17.22f, 1.398358e-10f,
      -98.5f,  0.3f,    1000.0f, 3.17f, 50.0f, 1e7f,   -0.001f};
  return values;
}

// Extended results as they come from an expression: random significands over
// twenty-four decades, fixed seed so every run formats the same values.
const std::vector<Extended>& extended_values() {
  static const std::vector<Extended> values = [] {
    std::mt19937_64 random(20030530);
    std::uniform_real_distribution<double> decade(-12.0, 12.0);
    std::vector<Extended> v;
    for (int i = 0; i < 256; ++i) {
      const long double x = static_cast<long double>(random()) / 18446744073709551616.0L;
      v.push_back(ext((i % 2 ? -1 : 1) * (1 + x) * static_cast<long double>(std::pow(10.0, decade(random)))));
    }
    return v;
  }();
  return values;
}

// A Single enters the number text as the Extended it loads to.
Extended widened(Single v) { return extended_from_single(v); }
Extended widened(Extended v) { return v; }

// Each call takes the next value of the list, so a run averages over all.
template <typename Value, typename Format>
void cycle(benchmark::State& state, const std::vector<Value>& values, Format format) {
  std::size_t i = 0;
  for (auto _ : state) {
    format(values[i]);
    i = i + 1 == values.size() ? 0 : i + 1;
  }
}

template <typename Value>
void BM_FreeFormat(benchmark::State& state, const std::vector<Value>& (*values)(), int digits) {
  cycle(state, values(), [digits](Value v) {
    benchmark::DoNotOptimize(free_number_text(widened(v), digits));
  });
}

// The table's column picture as the dialogue prints a row's figure: the
// picture set for the statement (the same one each time, so its scan is kept)
// and the text made in the held picture's string.
void BM_FixedField(benchmark::State& state, std::string_view picture) {
  FixedPicture current;
  cycle(state, report_values(), [&current, picture](Single v) {
    set_fixed_picture(current, picture);
    benchmark::DoNotOptimize(format_fixed(current, widened(v)));
    benchmark::DoNotOptimize(current.text.data());
  });
}

// The same with the picture scanned on every call, as glibc reads its format.
void BM_FixedFieldScanned(benchmark::State& state, std::string_view picture) {
  std::string text;
  cycle(state, report_values(), [&text, picture](Single v) {
    text.clear();
    std::size_t position = 0;
    benchmark::DoNotOptimize(append_fixed_field(text, picture, position, widened(v)));
    benchmark::DoNotOptimize(text.data());
  });
}

// The digits alone; glibc's counterpart is its exponent form with as many
// digits, the least layout it has.
template <typename Value>
void BM_DecimalDigits(benchmark::State& state, const std::vector<Value>& (*values)(), int count) {
  cycle(state, values(), [count](Value v) { benchmark::DoNotOptimize(decimal_digits(widened(v), count)); });
}

// A Single goes to glibc as the double it widens to, an Extended as itself.
template <typename Value>
void BM_GlibcSnprintf(benchmark::State& state, const std::vector<Value>& (*values)(),
                      const char* format) {
  cycle(state, values(), [format](Value v) {
    char text[48];
    if constexpr (std::is_same_v<Value, Single>) {
      benchmark::DoNotOptimize(std::snprintf(text, sizeof text, format, static_cast<double>(v)));
    } else {
      benchmark::DoNotOptimize(std::snprintf(text, sizeof text, format, host(v)));
    }
    benchmark::DoNotOptimize(text);
  });
}

// The shortest round-trip text of a float, the least work a Single's text can be.
void BM_ToCharsFloat(benchmark::State& state) {
  cycle(state, report_values(), [](Single v) {
    char text[32];
    benchmark::DoNotOptimize(std::to_chars(std::begin(text), std::end(text), v));
    benchmark::DoNotOptimize(text);
  });
}

BENCHMARK_CAPTURE(BM_FreeFormat, single, report_values, single_item_digits);
BENCHMARK(BM_ToCharsFloat);
BENCHMARK_CAPTURE(BM_GlibcSnprintf, single_7g, report_values, "%.7g");
BENCHMARK_CAPTURE(BM_FreeFormat, extended, extended_values, double_item_digits);
BENCHMARK_CAPTURE(BM_GlibcSnprintf, extended_15Lg, extended_values, "%.15Lg");
BENCHMARK_CAPTURE(BM_FixedField, column, "####.#");
BENCHMARK_CAPTURE(BM_FixedFieldScanned, column, "####.#");
BENCHMARK_CAPTURE(BM_GlibcSnprintf, single_6_1f, report_values, "%6.1f");
BENCHMARK_CAPTURE(BM_DecimalDigits, single_7, report_values, 7);
BENCHMARK_CAPTURE(BM_GlibcSnprintf, single_6e, report_values, "%.6e");
BENCHMARK_CAPTURE(BM_DecimalDigits, extended_15, extended_values, 15);
BENCHMARK_CAPTURE(BM_GlibcSnprintf, extended_14Le, extended_values, "%.14Le");

// Entries as typed, in the syntax both readers share (glibc has no radix
// forms and no D exponent).
void BM_NumberSyntax(benchmark::State& state, const char* text) {
  const std::string_view view(text);
  for (auto _ : state) benchmark::DoNotOptimize(parse_number_text(view));
}
void BM_GlibcStrtold(benchmark::State& state, const char* text) {
  for (auto _ : state) benchmark::DoNotOptimize(std::strtold(text, nullptr));
}
void BM_GlibcStrtof(benchmark::State& state, const char* text) {
  for (auto _ : state) benchmark::DoNotOptimize(std::strtof(text, nullptr));
}
#define KELVO_ENTRY_BENCHMARKS(name, text)              \
  BENCHMARK_CAPTURE(BM_NumberSyntax, name, text);       \
  BENCHMARK_CAPTURE(BM_GlibcStrtold, name, text);       \
  BENCHMARK_CAPTURE(BM_GlibcStrtof, name, text)
KELVO_ENTRY_BENCHMARKS(frequency, "100");
KELVO_ENTRY_BENCHMARKS(density, "-182.6");
KELVO_ENTRY_BENCHMARKS(exponent, "1.5E3");
KELVO_ENTRY_BENCHMARKS(long_fraction, "0.000123456789012");

}  // namespace
}  // namespace kelvo
