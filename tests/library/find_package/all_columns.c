/* Every column of a request with every option, as CSV rows: a row of the
 * columns' types (s, d or f), the name row, then a row per point, a single as %.9g and a double as %.17g (each reads
 * back to its own value), a flag as true or false, a missing figure empty.
 * Usage: all_columns list F...  |  all_columns sweep FROM TO POINTS */
#include <kelvo/kelvo.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  kelvo_request request;
  kelvo_request_init(&request);
  request.bandwidth_khz = 12.5;
  request.with_noise = 1;
  request.noise_dbw_hz = -170;
  request.with_receiver = 1;
  request.receiver_nf_db = 4;
  request.with_snr = 1;
  request.snr_db = 12;
  request.with_losses = 1;
  request.antenna_loss_db = 1.5;
  request.antenna_temperature_k = 250;
  request.line_loss_db = 2;
  request.line_temperature_k = 310;
  request.with_max_degradation = 1;
  request.max_degradation_db = 1;
  if (argc < 2) return 2;
  const int sweep = strcmp(argv[1], "sweep") == 0;
  size_t points = sweep ? (size_t)atol(argv[4]) : (size_t)(argc - 2);
  double* mhz = malloc(points * sizeof *mhz);
  for (size_t i = 0; !sweep && i < points; ++i) mhz[i] = strtod(argv[i + 2], NULL);
  const size_t n = kelvo_column_count(&request);
  void* columns[KELVO_MAX_COLUMNS];
  for (size_t c = 0; c < n; ++c) columns[c] = malloc(points * sizeof(double));
  kelvo_error error;
  const int status = sweep ? kelvo_sweep(&request, strtod(argv[2], NULL), strtod(argv[3], NULL), points, columns, &error)
                           : kelvo_figures(&request, mhz, points, columns, &error);
  if (status != KELVO_OK) {
    fprintf(stderr, "%s\n", error.message);
    return 1;
  }
  for (size_t c = 0; c < n; ++c) {
    const int type = kelvo_column_type(&request, c);
    printf("%s%s", c ? "," : "", type == KELVO_SINGLE ? "s" : type == KELVO_DOUBLE ? "d" : "f");
  }
  printf("\n");
  char name[KELVO_NAME_ROOM];
  for (size_t c = 0; c < n; ++c) {
    kelvo_column_name(&request, c, name, sizeof name);
    printf("%s%s", c ? "," : "", name);
  }
  printf("\n");
  for (size_t i = 0; i < points; ++i) {
    for (size_t c = 0; c < n; ++c) {
      if (c) printf(",");
      switch (kelvo_column_type(&request, c)) {
        case KELVO_SINGLE: {
          const float v = ((const float*)columns[c])[i];
          if (!isnan(v)) printf("%.9g", v);
          break;
        }
        case KELVO_DOUBLE: {
          const double v = ((const double*)columns[c])[i];
          if (!isnan(v)) printf("%.17g", v);
          break;
        }
        default: printf("%s", ((const unsigned char*)columns[c])[i] ? "true" : "false");
      }
    }
    printf("\n");
  }
  return 0;
}
