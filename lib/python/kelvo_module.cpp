// The Python module over libkelvo's C interface: options by keyword, the
// frequencies as any array of numbers, each column as a numpy array of its
// own type. The figures are the library's, which are the program's.
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "kelvo/kelvo.h"

namespace py = pybind11;

namespace {

constexpr const char* module_doc = R"(Man-made and galactic radio noise figures, as the kelvo program computes them.

Every figure is the one the program's machine formats (CSV, TSV, JSON Lines)
give for the same point, computed by the same code: a float32 value equals the
float the CSV's text reads back to, a float64 value the double. Units:
frequencies in MHz, bandwidth in kHz, noise densities in dBW/Hz, noise
figures, S/N, losses and degradations in dB, temperatures in kelvin.

Options, as keywords named after the long options with _ for -:
  noise               noise density for the report, dBW/Hz (adds its columns)
  environment         a list of names (business, residential, rural,
                      quiet_rural or quiet-rural, galactic); all by default
  receiver_nf         receiver noise figure, dB (adds the receiver columns)
  snr                 S/N for the signal columns, dB (10 by default)
  antenna_loss        antenna circuit loss, dB      } any of these adds the
  antenna_temperature its temperature, K (290)      } system noise
  line_loss           line loss, dB                 } temperature
  line_temperature    its temperature, K (290)      }
  max_degradation     the largest rise of the floor allowed, dB (adds
                      max_receiver_nf_db)

A point that fails raises RunError, as the program's run fails there; a value
the command line refuses raises ValueError with the command line's words.
)";

constexpr const char* figures_doc = R"(figures(frequency_mhz, bandwidth_khz, **options) -> dict

The figures at each frequency (MHz): a number or any array-like of numbers
(converted to float64 exactly, so float32 and non-contiguous arrays are
taken as their values), as a list given to kelvo --frequencies. The
bandwidth is in kHz. Returns a dict keyed by the CSV's column names, in the
CSV's order, of numpy arrays with one element per frequency (even for one):
float32 for a figure the program stores in single precision, float64 for the
others, bool for the in-range flags, NaN where the CSV's cell is empty.
Raises RunError for a failing point, ValueError for a refused value.
)";

constexpr const char* sweep_doc = R"(sweep(from_mhz, to_mhz, points, bandwidth_khz, **options) -> dict

The figures of kelvo --sweep FROM:TO:POINTS: points frequencies (2 to
10000000) log-spaced from from_mhz to to_mhz MHz, both ends included, as the
same dict as figures().
)";

constexpr const char* dialogue_doc = R"(dialogue(frequency, bandwidth, noise) -> (str, int)

The dialogue (kelvo with no options) with these three answers typed, each
the text a user would type (a str; a number is typed as its repr): the
screen's text as the program writes it to a pipe, and the run's exit status
(0, or 1 after an error report or an input that ended).
)";

// Run as Python source at import. The order of the constructor's arguments has to match the call
// in raise.
constexpr const char* run_error_source = R"(
class RunError(RuntimeError):
    """A point's calculation failed as the program's run fails there.

    number: the error number the program reports (5, 6, ...)
    place: the place number of the statement (0 when none)
    words: what stopped the run, in the program's words
    frequency_mhz: the point's frequency, MHz
    index: the point's index in the run
    str(error) is the program's line without its "kelvo: ".
    """

    def __init__(self, message, number, place, words, frequency_mhz, index):
        super().__init__(message)
        self.number = number
        self.place = place
        self.words = words
        self.frequency_mhz = frequency_mhz
        self.index = index
)";

// A str is typed as it stands, so "10" gives 10 without quotes; the float 10.5 gives 10.5 by its
// repr.
std::string as_typed(const py::handle& answer) {
  if (py::isinstance<py::str>(answer)) return answer.cast<std::string>();
  return py::repr(answer).cast<std::string>();
}

// The request for bandwidth and options; unknown keywords are a TypeError, as
// Python's own are.
kelvo_request make_request(double bandwidth_khz, const py::kwargs& options) {
  kelvo_request r;
  // Sets the defaults, so an option not given keeps its value from kelvo_request_init and its
  // with_ flag stays 0.
  kelvo_request_init(&r);
  r.bandwidth_khz = bandwidth_khz;
  for (const auto& option : options) {
    // A pair, not a structured binding: clang 14 cannot capture a binding.
    const py::handle value = option.second;
    const std::string name = option.first.cast<std::string>();
    // A lambda, so that the conversion to double happens only in the branches that want a number;
    // the environment's names would fail it. The borrow takes a reference of its own, as the
    // handle owns none.
    const auto number = [&] { return py::reinterpret_borrow<py::object>(value).cast<double>(); };
    if (name == "noise") {
      r.with_noise = 1;
      r.noise_dbw_hz = number();
    } else if (name == "receiver_nf") {
      r.with_receiver = 1;
      r.receiver_nf_db = number();
    } else if (name == "snr") {
      r.with_snr = 1;
      r.snr_db = number();
    } else if (name == "antenna_loss") {
      // One flag serves all four loss options, and those not given keep their defaults:
      // line_loss=1.5 alone means no antenna loss and both temperatures at the reference.
      r.with_losses = 1;
      r.antenna_loss_db = number();
    } else if (name == "antenna_temperature") {
      r.with_losses = 1;
      r.antenna_temperature_k = number();
    } else if (name == "line_loss") {
      r.with_losses = 1;
      r.line_loss_db = number();
    } else if (name == "line_temperature") {
      r.with_losses = 1;
      r.line_temperature_k = number();
    } else if (name == "max_degradation") {
      r.with_max_degradation = 1;
      r.max_degradation_db = number();
    } else if (name == "environment") {
      std::string names;
      // Tested before the loop, because a str is iterable too and "rural" would come out as
      // r,u,r,a,l.
      if (py::isinstance<py::str>(value)) {
        names = value.cast<std::string>();
      } else {
        for (const py::handle item : value) {
          if (!names.empty()) names += ',';
          names += py::str(item).cast<std::string>();
        }
      }
      kelvo_error error;
      if (kelvo_environments(names.c_str(), &r.environments, &error) != KELVO_OK) throw py::value_error(error.message);
    } else {
      throw py::type_error("unexpected keyword argument '" + name + "'");
    }
  }
  return r;
}

// Call only with a failed status and with the GIL held, since it builds Python objects.
// KELVO_INVALID becomes ValueError, lack of memory MemoryError, and the rest, a point that failed,
// RunError.
[[noreturn]] void raise(int status, const kelvo_error& error, const py::module_& module) {
  if (status == KELVO_INVALID) throw py::value_error(error.message);
  if (status == KELVO_NO_MEMORY) throw std::bad_alloc();
  const py::object instance = module.attr("RunError")(error.message, error.number, error.place, error.words,
                                                      error.frequency_mhz, error.index);
  // PyErr_SetObject makes the instance the pending Python exception, and error_already_set picks
  // that up and carries it through the C++ frames to pybind11.
  PyErr_SetObject(instance.get_type().ptr(), instance.ptr());
  throw py::error_already_set();
}

// The columns' arrays for points points, and the pointers the library fills.
struct Columns {
  // The three run in step, one element for each column. data points into the buffers that arrays
  // holds, so arrays has to live until the library has returned.
  std::vector<std::string> names;
  std::vector<py::array> arrays;
  std::vector<void*> data;
};

Columns make_columns(const kelvo_request& r, std::size_t points, const py::module_& module) {
  kelvo_error error;
  // The check comes first because the queries below report a refused request only as a 0 or a -1,
  // with no words to raise.
  if (const int status = kelvo_check_request(&r, &error); status != KELVO_OK) raise(status, error, module);
  Columns columns;
  const std::size_t n = kelvo_column_count(&r);
  for (std::size_t c = 0; c < n; ++c) {
    char name[KELVO_NAME_ROOM];
    kelvo_column_name(&r, c, name, sizeof name);
    columns.names.emplace_back(name);
    const auto size = static_cast<py::ssize_t>(points);
    // The element types are those put casts to in the library. The flags go in as unsigned char,
    // and numpy's bool is one byte as well, holding the 0 or 1 written.
    switch (kelvo_column_type(&r, c)) {
      case KELVO_SINGLE: columns.arrays.push_back(py::array_t<float>(size)); break;
      case KELVO_DOUBLE: columns.arrays.push_back(py::array_t<double>(size)); break;
      default: columns.arrays.push_back(py::array_t<bool>(size)); break;
    }
    // Taken from the array already stored. The pointer holds when the vector grows, as that moves
    // the array objects and not their buffers.
    columns.data.push_back(columns.arrays.back().mutable_data());
  }
  return columns;
}

// A Python dict keeps insertion order, so the keys come out in the library's column order. The
// arrays are shared, not copied.
py::dict as_dict(Columns& columns) {
  py::dict figures;
  for (std::size_t c = 0; c < columns.names.size(); ++c) figures[py::str(columns.names[c])] = columns.arrays[c];
  return figures;
}

}  // namespace

PYBIND11_MODULE(kelvo, m) {
  m.doc() = module_doc;
  m.attr("__version__") = kelvo_version();
  // Run in the module's own namespace, so that RunError becomes an attribute of it, which raise
  // looks up by name.
  py::exec(run_error_source, m.attr("__dict__"));
  m.attr("RunError").attr("__module__") = "kelvo";

  m.def(
      "figures",
      [m](const py::object& frequency_mhz, double bandwidth_khz, const py::kwargs& options) {
        const kelvo_request r = make_request(bandwidth_khz, options);
        // Any array-like of numbers, as float64 values in one row.
        const auto frequencies = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(
            py::module_::import("numpy").attr("asarray")(frequency_mhz, "float64").attr("reshape")(-1));
        // ensure reports a failed conversion by an empty handle and not by an exception, so it has
        // to be tested before size() is read.
        if (!frequencies) throw py::value_error("frequency_mhz must be a number or an array of numbers");
        // The shape is not kept: a 2 by 3 array is six points and gives columns of six, and a
        // single number gives columns of one.
        const auto points = static_cast<std::size_t>(frequencies.size());
        Columns columns = make_columns(r, points, m);
        kelvo_error error;
        int status;
        {
          // The library works on plain memory that frequencies and columns keep alive, so other
          // Python threads can run meanwhile. The block has to close before raise or as_dict,
          // which need the GIL.
          py::gil_scoped_release unlocked;
          status = kelvo_figures(&r, frequencies.data(), points, columns.data.data(), &error);
        }
        if (status != KELVO_OK) raise(status, error, m);
        return as_dict(columns);
      },
      py::arg("frequency_mhz"), py::arg("bandwidth_khz"), figures_doc);

  m.def(
      "sweep",
      [m](double from_mhz, double to_mhz, std::int64_t points, double bandwidth_khz, const py::kwargs& options) {
        const kelvo_request r = make_request(bandwidth_khz, options);
        // Tested before the cast, where -1 would become a huge size_t. kelvo_sweep itself would
        // take 1 as a single frequency; it is refused here.
        if (points < 2) throw py::value_error("points must be a whole number from 2 to 10000000");
        Columns columns = make_columns(r, static_cast<std::size_t>(points), m);
        kelvo_error error;
        int status;
        {
          py::gil_scoped_release unlocked;
          status = kelvo_sweep(&r, from_mhz, to_mhz, static_cast<std::size_t>(points), columns.data.data(), &error);
        }
        if (status != KELVO_OK) raise(status, error, m);
        return as_dict(columns);
      },
      py::arg("from_mhz"), py::arg("to_mhz"), py::arg("points"), py::arg("bandwidth_khz"), sweep_doc);

  m.def(
      "dialogue",
      [](const py::object& frequency, const py::object& bandwidth, const py::object& noise) {
        // Held in named strings, because c_str() has to stay valid through the call, and converted
        // while the GIL is still held.
        const std::string f = as_typed(frequency), b = as_typed(bandwidth), n = as_typed(noise);
        char* screen = nullptr;
        std::size_t size = 0;
        int status;
        {
          py::gil_scoped_release unlocked;
          status = kelvo_dialogue(f.c_str(), b.c_str(), n.c_str(), &screen, &size);
        }
        // A negative status means no memory, and screen is then still null, with nothing to free.
        if (status < 0) throw std::bad_alloc();
        // Bytes that are not valid UTF-8 become lone surrogates instead of an error, so the caller
        // can encode them back unchanged.
        PyObject* text = PyUnicode_DecodeUTF8(screen, static_cast<Py_ssize_t>(size), "surrogateescape");
        // Freed before the test, so the failing path releases it too; the str has its own copy of
        // the text.
        kelvo_free(screen);
        if (text == nullptr) throw py::error_already_set();
        return py::make_tuple(py::reinterpret_steal<py::str>(text), status);
      },
      py::arg("frequency"), py::arg("bandwidth"), py::arg("noise"), dialogue_doc);
}
