// A whole run in-process: the worked example's dialogue on the screen model,
// from the title to the last report line, with nothing of the process start.
#include <benchmark/benchmark.h>

#include "calc/calculator.h"
#include "tests/support/scripted_keyboard.h"
#include "tests/support/screen_model.h"

namespace kelvo {
namespace {

void BM_WholeRun(benchmark::State& state) {
  for (auto _ : state) {
    platform::ScreenModel screen(80);
    platform::ScriptedKeyboard keys("100\n10\n-170\n");
    const RunOutcome outcome = run_calculator(screen, keys);
    if (outcome.exit_status != 0) {
      state.SkipWithError("the worked example did not end normally");
      break;
    }
    benchmark::DoNotOptimize(screen);
  }
}
BENCHMARK(BM_WholeRun);

}  // namespace
}  // namespace kelvo
