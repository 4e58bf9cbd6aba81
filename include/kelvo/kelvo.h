/* kelvo's figures for other programs: the same numbers as the program's
 * machine formats (CSV, TSV, JSON Lines), computed by the same code, and the
 * dialogue as a function.
 *
 * Plain C, usable from C and C++. Nothing here keeps state between calls:
 * every call works on what it is given, so threads may call it at once, each
 * with its own request and output.
 *
 * Figures come by column: a request names the entries (bandwidth, noise
 * density, receiver, losses, degradation limit, environments), and its
 * columns are exactly those of the program's CSV for the same options, in the
 * same order and under the same names. Each column has a type:
 *   KELVO_SINGLE  a value the calculator stores as a single-precision number
 *                 (float);
 *   KELVO_DOUBLE  a double (the noise factors, deciles, receiver figures);
 *   KELVO_FLAG    an in-range flag, one unsigned char, 0 or 1.
 * A figure that does not exist (the CSV's empty cell) is NaN.
 *
 * Units: frequencies in MHz, bandwidth in kHz, densities in dBW/Hz, noise
 * figures, S/N, losses and degradations in dB, temperatures in kelvin.
 */
#ifndef KELVO_KELVO_H
#define KELVO_KELVO_H

#include <stddef.h>

#if defined(_WIN32)
#define KELVO_API
#else
#define KELVO_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What a call returns. */
enum kelvo_status {
  KELVO_OK = 0,
  KELVO_RUN_ERROR = 1, /* a point raised the calculator's error: see kelvo_error */
  KELVO_INVALID = 2,   /* a value the command line refuses: kelvo_error.message says why */
  KELVO_NO_MEMORY = 3
};

enum kelvo_column_type { KELVO_SINGLE = 0, KELVO_DOUBLE = 1, KELVO_FLAG = 2 };

/* The environments, as bits of kelvo_request.environments. */
enum kelvo_environment {
  KELVO_BUSINESS = 1,
  KELVO_RESIDENTIAL = 2,
  KELVO_RURAL = 4,
  KELVO_QUIET_RURAL = 8,
  KELVO_GALACTIC = 16
};

/* The entries every point shares; kelvo_request_init gives the command
 * line's defaults. A with_ field set to 0 leaves its option out, as leaving it
 * off the command line does. */
typedef struct kelvo_request {
  double bandwidth_khz;        /* -b */
  int with_noise;              /* -n: adds the report's columns */
  double noise_dbw_hz;
  int with_receiver;           /* --receiver-nf: adds each environment's receiver columns */
  double receiver_nf_db;
  int with_snr;                /* --snr (needs the receiver) */
  double snr_db;
  int with_losses;             /* any of the four below given: adds the system noise temperature */
  double antenna_loss_db;      /* --antenna-loss, 0 */
  double antenna_temperature_k; /* --antenna-temperature, 290 */
  double line_loss_db;         /* --line-loss, 0 */
  double line_temperature_k;   /* --line-temperature, 290 */
  int with_max_degradation;    /* --max-degradation: adds max_receiver_nf_db */
  double max_degradation_db;
  unsigned environments;       /* --environment: kelvo_environment bits; 0 for all five */
} kelvo_request;

/* Why a call failed. For KELVO_RUN_ERROR: the calculator's error number and
 * place (0 when none), the place's words, and the failing point's index and
 * frequency; message is the program's line without its "kelvo: " ("at 0 MHz:
 * error 5 at 2186: the frequency must be above 0 MHz ..."). For
 * KELVO_INVALID: message is the command line's refusal. */
typedef struct kelvo_error {
  int number;
  unsigned place;
  size_t index;
  double frequency_mhz;
  char words[160];
  char message[400];
} kelvo_error;

/* "1.0": the program's --version. */
KELVO_API const char* kelvo_version(void);

KELVO_API void kelvo_request_init(kelvo_request* request);

/* The environments of a list of names separated by commas, as --environment
 * reads it ("rural,quiet-rural"), as kelvo_request.environments bits:
 * KELVO_OK, or KELVO_INVALID with the refusal in error. */
KELVO_API int kelvo_environments(const char* names, unsigned* environments, kelvo_error* error);

/* Checks the request as the command line checks the same options: KELVO_OK,
 * or KELVO_INVALID with the refusal in error (which may be NULL). */
KELVO_API int kelvo_check_request(const kelvo_request* request, kelvo_error* error);

/* The request's columns: how many (0 for a request the command line
 * refuses), and each one's CSV name, unit ("" for a flag; UTF-8, "µV") and
 * type; index -1 for a name it does not have. kelvo_column_name copies the
 * name into name (size bytes, NUL-terminated, cut if need be) and returns its
 * length, 0 for no such column; KELVO_NAME_ROOM bytes hold every name. */
#define KELVO_NAME_ROOM 64
/* No request has more columns than this. */
#define KELVO_MAX_COLUMNS 128
KELVO_API size_t kelvo_column_count(const kelvo_request* request);
KELVO_API size_t kelvo_column_name(const kelvo_request* request, size_t column, char* name, size_t size);
KELVO_API const char* kelvo_column_unit(const kelvo_request* request, size_t column);
KELVO_API int kelvo_column_type(const kelvo_request* request, size_t column);
KELVO_API long kelvo_column_index(const kelvo_request* request, const char* name);

/* The figures of points frequencies: into columns[c], for each column c of the
 * request, points values of its type (float, double or unsigned char); a NULL
 * entry skips that column. columns holds kelvo_column_count entries. On
 * KELVO_RUN_ERROR the values of the points before error->index are written,
 * the others are not.
 *
 * kelvo_figures takes a list of frequencies in MHz (each as if given to
 * --frequencies, exactly). kelvo_sweep takes --sweep's grid of points (2 or
 * more) from from_mhz to to_mhz, or from_mhz alone for one point. Large runs
 * are spread over the processors as the program's sweep is. */
KELVO_API int kelvo_figures(const kelvo_request* request, const double* frequencies_mhz, size_t points,
                            void* const* columns, kelvo_error* error);
KELVO_API int kelvo_sweep(const kelvo_request* request, double from_mhz, double to_mhz, size_t points,
                          void* const* columns, kelvo_error* error);

/* The dialogue (kelvo with no options) with these three lines typed, each
 * followed by a line end; a NULL answer ends the input there. *screen gets
 * the text the program writes to a pipe, NUL-terminated (free it with
 * kelvo_free), *screen_size its length. Returns the run's exit status (0, or
 * 1 after an error report or an input that ended), or -1 without memory. */
KELVO_API int kelvo_dialogue(const char* frequency, const char* bandwidth, const char* noise, char** screen,
                             size_t* screen_size);

KELVO_API void kelvo_free(void* memory);

#ifdef __cplusplus
}
#endif

#endif
