"""The module against the program: the same figures to the last bit, the same
failures and refusals, and the dialogue's bytes."""
import concurrent.futures
import csv
import decimal
import io
import os
import pathlib
import pydoc

import numpy as np
import pytest

import kelvo

# Option sets as keywords and as the command line writes them.
OPTION_SETS = {
    "table only": ({}, []),
    "report": ({"noise": -170}, ["-n", "-170"]),
    "receiver": ({"receiver_nf": 6, "snr": 13}, ["--receiver-nf", "6", "--snr", "13"]),
    "system": ({"receiver_nf": 2.5, "antenna_loss": 1.5, "antenna_temperature": 250, "line_loss": 3,
                "line_temperature": 320, "max_degradation": 0.5},
               ["--receiver-nf", "2.5", "--antenna-loss", "1.5", "--antenna-temperature", "250",
                "--line-loss", "3", "--line-temperature", "320", "--max-degradation", "0.5"]),
    "degradation alone": ({"max_degradation": 3, "line_loss": 2}, ["--max-degradation", "3", "--line-loss", "2"]),
    "some environments": ({"environment": ["galactic", "quiet-rural"], "noise": -150, "receiver_nf": 0},
                          ["--environment", "galactic,quiet-rural", "-n", "-150", "--receiver-nf", "0"]),
}


def exact(x):
    """A double's exact decimal, which the program reads as that double."""
    return str(decimal.Decimal(float(x)))


def seeded_frequencies(count, seed):
    rng = np.random.default_rng(seed)
    spread = 10.0 ** rng.uniform(-30, 30, count)
    # Both coefficient sets and their edge, and the model's ends.
    edges = [0.3, 1000.0, 200.0, np.nextafter(200.0, 0), np.nextafter(200.0, 1e9), 199.99999, 200.00002, 30, 500]
    return np.concatenate([edges, spread, 10.0 ** rng.uniform(-0.6, 3, count // 4)])


def parse_csv(text):
    rows = list(csv.reader(io.StringIO(text)))
    return rows[0], rows[1:]


def assert_same_as_csv(figures, text):
    """Every column, every row: a float32 equals the float the CSV's text
    reads back to, a float64 the double, a flag true or false, NaN empty."""
    header, rows = parse_csv(text)
    assert list(figures) == header
    for c, name in enumerate(header):
        column = figures[name]
        assert len(column) == len(rows), name
        cells = [row[c] for row in rows]
        if column.dtype == np.bool_:
            expected = np.array([cell == "true" for cell in cells])
            assert all(cell in ("true", "false") for cell in cells), name
            assert np.array_equal(column, expected), name
            continue
        expected = np.array([cell if cell else "nan" for cell in cells], dtype=column.dtype)
        same = (column == expected) | (np.isnan(column) & np.isnan(expected))
        # Bits, not values: -0 and 0 differ in the text.
        same &= np.signbit(column) == np.signbit(expected)
        assert same.all(), f"{name}: {column[~same][:3]} against {np.array(cells)[~same][:3]}"


def split_failing(frequencies, bandwidth, options):
    """The frequencies whose point computes, and those whose point fails."""
    good, bad = [], []
    for f in frequencies:
        try:
            kelvo.figures(f, bandwidth, **options)
            good.append(f)
        except kelvo.RunError:
            bad.append(f)
    return np.array(good), np.array(bad)


@pytest.mark.parametrize("name", OPTION_SETS)
def test_figures_bit_for_bit_against_the_csv(run, tmp_path, name):
    options, arguments = OPTION_SETS[name]
    bandwidth = 12.5
    good, bad = split_failing(seeded_frequencies(400, seed=len(name)), bandwidth, options)
    listed = tmp_path / "frequencies"
    listed.write_text("".join(exact(f) + "\n" for f in good))
    text, error, status = run("--frequencies", str(listed), "-b", "12.5", *arguments)
    assert status == 0, error
    assert_same_as_csv(kelvo.figures(good, bandwidth, **options), text)
    # Every point the module refuses, the program fails at too, in the same words.
    for f in bad[:20]:
        listed.write_text(exact(f) + "\n")
        _, error, status = run("--frequencies", str(listed), "-b", "12.5", *arguments)
        with pytest.raises(kelvo.RunError) as raised:
            kelvo.figures(f, bandwidth, **options)
        assert status == 1
        assert error == "kelvo: " + str(raised.value) + "\n"


@pytest.mark.parametrize("ends", [(1e-30, 1e30), (0.3, 1000.0), (1000.0, 0.3), (150.0, 250.0)])
def test_sweep_is_the_programs_sweep(run, ends):
    options, arguments = OPTION_SETS["receiver"]
    text, error, status = run("--sweep", f"{exact(ends[0])}:{exact(ends[1])}:501", "-b", "10", *arguments)
    assert status == 0, error
    assert_same_as_csv(kelvo.sweep(ends[0], ends[1], 501, 10, **options), text)


def test_run_error_carries_the_programs_number_place_and_words(run):
    frequencies = [100.0, 3.0, 1e30, 5.0]
    text, error, status = run("--frequencies", "-", "-b", "10", "-n", "-170",
                              input="".join(exact(f) + "\n" for f in frequencies).encode())
    with pytest.raises(kelvo.RunError) as raised:
        kelvo.figures(frequencies, 10, noise=-170)
    e = raised.value
    assert status == 1
    assert (e.number, e.place, e.index, e.frequency_mhz) == (6, 3546, 2, 1e30)
    assert error == "kelvo: " + str(e) + "\n"
    assert str(e).endswith(f"error {e.number} at {e.place}: {e.words}")
    assert len(parse_csv(text)[1]) == e.index  # the rows the program wrote before it


@pytest.mark.parametrize(
    "call, arguments",
    [
        (lambda: kelvo.figures(100, 10, receiver_nf=-1), ["-f", "100", "-b", "10", "--receiver-nf", "-1"]),
        (lambda: kelvo.figures(100, 10, max_degradation=0), ["-f", "100", "-b", "10", "--max-degradation", "0"]),
        (lambda: kelvo.figures(100, 10, snr=3), ["-f", "100", "-b", "10", "--snr", "3"]),
        (lambda: kelvo.figures(100, 10, line_loss=2), ["-f", "100", "-b", "10", "--line-loss", "2"]),
        (lambda: kelvo.figures(100, 1e39), ["-f", "100", "--bandwidth", "1e+39"]),
        (lambda: kelvo.figures(100, 10, environment=["rural", "suburban"]),
         ["-f", "100", "-b", "10", "--environment", "rural,suburban"]),
        (lambda: kelvo.sweep(1, 10, 10000001, 10), ["--sweep", "1:10:10000001", "-b", "10"]),
        (lambda: kelvo.sweep(0, 10, 5, 10), ["--sweep", "0:10:5", "-b", "10"]),
    ],
)
def test_value_error_in_the_command_lines_words(run, call, arguments):
    _, error, status = run("--format", "csv", *arguments)
    assert status == 2
    with pytest.raises(ValueError) as raised:
        call()
    words = error.removeprefix("kelvo: ").removesuffix(" (try 'kelvo --help')\n")
    assert str(raised.value) == words


@pytest.mark.parametrize("frequency", [0.0, -3.0, float("nan"), float("inf"), 1e39])
def test_a_listed_frequency_the_program_would_refuse(frequency):
    with pytest.raises(ValueError, match="at index 1"):
        kelvo.figures([100, frequency], 10)


def test_unknown_keyword_is_a_type_error():
    with pytest.raises(TypeError, match="receiver_noise"):
        kelvo.figures(100, 10, receiver_noise=3)


def test_lengths_zero_one_and_a_million(run, tmp_path):
    empty = kelvo.figures([], 10, noise=-170)
    assert all(column.shape == (0,) for column in empty.values())
    one = kelvo.figures(100, 10, noise=-170)
    assert all(column.shape == (1,) for column in one.values())
    assert_same_as_csv(one, run("-f", "100", "-b", "10", "-n", "-170", "--format", "csv")[0])

    million = np.geomspace(0.01, 1e5, 10**6)
    whole = kelvo.figures(million, 10, receiver_nf=6)
    # The workers' chunks put together are the points computed one call at a time.
    rng = np.random.default_rng(7)
    picked = np.sort(rng.choice(10**6, 2000, replace=False))
    for name, column in kelvo.figures(million[picked], 10, receiver_nf=6).items():
        np.testing.assert_array_equal(whole[name][picked], column, err_msg=name)
    listed = tmp_path / "picked"
    listed.write_text("".join(exact(f) + "\n" for f in million[picked]))
    text = run("--frequencies", str(listed), "-b", "10", "--receiver-nf", "6")[0]
    assert_same_as_csv({name: column[picked] for name, column in whole.items()}, text)


def test_float32_and_strided_inputs_are_taken_as_their_values():
    base = np.geomspace(0.3, 1000, 301)
    strided = base[::3]
    assert not strided.flags.c_contiguous
    singles = base.astype(np.float32)
    for given, values in [(strided, np.ascontiguousarray(strided)), (singles, singles.astype(np.float64)),
                          (list(base[:5]), base[:5]), (np.array([[1.0, 2.0], [3.0, 4.0]]), [1.0, 2.0, 3.0, 4.0])]:
        ours, expected = kelvo.figures(given, 10, noise=-160), kelvo.figures(values, 10, noise=-160)
        for name in expected:
            np.testing.assert_array_equal(ours[name], expected[name], err_msg=name)


def test_threads_get_their_own_results():
    frequencies = [np.geomspace(0.3 * (i + 1), 1000, 20000) for i in range(6)]
    alone = [kelvo.figures(f, 10, receiver_nf=i) for i, f in enumerate(frequencies)]
    with concurrent.futures.ThreadPoolExecutor(6) as pool:
        together = list(pool.map(lambda i: kelvo.figures(frequencies[i], 10, receiver_nf=i), range(6)))
    for a, b in zip(alone, together):
        for name in a:
            np.testing.assert_array_equal(a[name], b[name], err_msg=name)


def fixtures():
    folder = pathlib.Path(os.environ.get("KELVO_FIXTURES", ""))
    for path in sorted(folder.glob("*.in")):
        lines = path.read_bytes().split(b"\n")
        if len(lines) == 4 and lines[3] == b"" and all(b"\r" not in line for line in lines):
            yield pytest.param([line.decode("utf-8", "surrogateescape") for line in lines[:3]], id=path.stem)


@pytest.mark.parametrize("answers", list(fixtures()))
def test_dialogue_is_the_piped_program(run, answers):
    screen, error, status = run(input="".join(a + "\n" for a in answers).encode("utf-8", "surrogateescape"))
    assert kelvo.dialogue(*answers) == (screen, status)


def test_dialogue_takes_numbers_as_their_repr(run):
    assert kelvo.dialogue(100, 10.0, -170) == kelvo.dialogue("100", "10.0", "-170")
    screen, _, status = run(input=b"100\n10\n-170\n")
    assert kelvo.dialogue(100, 10, -170) == (screen, status) and status == 0


def test_help_shows_the_interface_and_its_units():
    text = pydoc.render_doc(kelvo, renderer=pydoc.plaintext)
    for words in ["figures(frequency_mhz, bandwidth_khz, **options)", "sweep(from_mhz, to_mhz, points",
                  "dialogue(frequency, bandwidth, noise)", "class RunError", "MHz", "kHz", "dBW/Hz",
                  "receiver_nf", "antenna_loss", "max_degradation"]:
        assert words in text, words
    assert kelvo.__version__ == "1.0"
