// The page's script: it moves the keys typed into the terminal widget to a
// run of kelvo's module and the bytes the run writes back to the widget, and
// runs the module for the form with the options the form gives, showing the
// chart and the table it writes. Every figure comes from the module itself;
// this script only lays the CSV's fields out as a table.
//
// Each run is a fresh instance of the module (createKelvo, from kelvo.js),
// with the hooks of platform/web/page_bridge.cpp as its `kelvo` option; the
// form's runs are made by kelvo-worker.js. For
// tests: window.kelvoTerminal is the widget (an xterm.js Terminal),
// window.kelvoReady turns true once the dialogue waits for its first key,
// and window.kelvoIdle is true whenever the dialogue waits with nothing
// typed ahead, or has ended, and the widget has shown everything written.
'use strict';

(() => {
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const breakByte = 3;  // Ctrl+C, the break key, as a terminal driver takes it

  const terminal = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 200,
    cursorBlink: true,
    fontFamily: 'DejaVu Sans Mono, Liberation Mono, Menlo, Consolas, monospace',
    fontSize: 15,
    theme: {background: '#000000', foreground: '#c0c0c0'},
  });
  terminal.open(document.getElementById('terminal'));
  window.kelvoTerminal = terminal;
  window.kelvoReady = false;
  window.kelvoIdle = false;

  const statusLine = document.getElementById('dialogue-status');
  const restartButton = document.getElementById('restart');

  // After everything written so far has been drawn.
  function afterShown(action) {
    terminal.write('', action);
  }

  // The dialogue's run: its queue of typed bytes and the break flag.
  let dialogue = null;

  function dialogueHooks(run) {
    return {
      terminal: true,
      get breakPending() { return run.breakPending; },
      set breakPending(value) { run.breakPending = value; },
      write(fd, bytes) {
        run.written.push(bytes);
        terminal.write(bytes);
      },
      waitInput(timeout) {
        if (run.queue.length > 0 || run.breakPending) return Promise.resolve(1);
        // Idle only in a wait without a time limit: a shorter one decides
        // a key whose rest may still come (a lone Escape).
        if (timeout < 0) {
          afterShown(() => {
            if (run.queue.length > 0 || run.ended) return;
            window.kelvoReady = true;
            window.kelvoIdle = true;
          });
        }
        return new Promise((resolve) => {
          let timer = null;
          run.wake = () => {
            clearTimeout(timer);
            run.wake = null;
            resolve(1);
          };
          if (timeout >= 0) {
            timer = setTimeout(() => {
              run.wake = null;
              resolve(0);
            }, timeout);
          }
        });
      },
      takeInput(size) { return Uint8Array.from(run.queue.splice(0, size)); },
      inputWaiting() { return run.queue.length > 0; },
      discardInput() { run.queue.length = 0; },
      file() {},
    };
  }

  function dialogueEnded(run, status) {
    if (run.ended) return;
    run.ended = true;
    if (run.wake) run.wake();
    afterShown(() => {
      statusLine.textContent = status === 0 ? 'The run has ended.'
          : status === 130 ? 'The run was stopped (Ctrl+C).'
          : `The run has ended with status ${status}.`;
      restartButton.hidden = false;
      window.kelvoIdle = true;
    });
  }

  function startDialogue() {
    const run = {queue: [], breakPending: false, wake: null, ended: false, written: []};
    dialogue = run;
    window.kelvoReady = false;
    window.kelvoIdle = false;
    restartButton.hidden = true;
    statusLine.textContent = 'Running.';
    terminal.reset();
    createKelvo({
      kelvo: dialogueHooks(run),
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onExit: (status) => dialogueEnded(run, status),
    }).then((module) => {
      terminal.focus();
      return kelvoCallMain(module, []).then((status) => dialogueEnded(run, status));
    }).catch((error) => {
      statusLine.textContent = `kelvo could not start: ${error}`;
    });
  }

  terminal.onData((data) => {
    const run = dialogue;
    if (run === null || run.ended) return;
    window.kelvoIdle = false;
    for (const byte of encoder.encode(data)) {
      if (byte === breakByte) {
        // As a terminal's driver does on Ctrl+C: the break at once, and
        // whatever was typed ahead dropped.
        run.breakPending = true;
        run.queue.length = 0;
      } else {
        run.queue.push(byte);
      }
    }
    if (run.wake) run.wake();
  });

  // For tests: every byte the dialogue's run wrote to the terminal.
  window.kelvoWritten = () => dialogue.written.flatMap((bytes) => Array.from(bytes));

  restartButton.addEventListener('click', startDialogue);
  startDialogue();

  // The form's runs go to the worker, one message each.
  const worker = new Worker('kelvo-worker.js');
  const pending = new Map();
  let lastRun = 0;
  worker.onmessage = (event) => {
    pending.get(event.data.id)(event.data);
    pending.delete(event.data.id);
  };
  function runKelvo(args) {
    const id = ++lastRun;
    return new Promise((resolve) => {
      pending.set(id, resolve);
      worker.postMessage({id, args});
    });
  }

  // The form's entries as kelvo's options: the machine run for the table and
  // the chart run, with the same entries and environments (the boxes' values
  // are --environment's names).
  function formOptions(form, chosen) {
    const value = (name) => form.elements[name].value.trim();
    const common = ['-b', value('bandwidth'), '--environment', chosen.join(',')];
    if (value('noise') !== '') common.push('-n', value('noise'));
    if (value('nf') !== '') common.push('--receiver-nf', value('nf'));
    const sweep = form.elements.mode.value === 'sweep';
    const range = sweep ? ['--sweep', `${value('from')}:${value('to')}:${value('points')}`] : [];
    const csv = [...(sweep ? range : ['-f', value('frequency')]), ...common, '--format', 'csv'];
    const chart = ['--plot', 'kelvo.svg', ...range, ...common];
    return {csv, chart};
  }

  // RFC 4180 as kelvo writes it: CR LF line ends; its fields need no quotes.
  function parseCsv(text) {
    return text.split('\r\n').filter((line) => line !== '').map((line) => line.split(','));
  }

  const shownRows = 1000;

  function showTable(csv) {
    const rows = parseCsv(csv);
    const table = document.getElementById('table');
    table.replaceChildren();
    if (rows.length === 0) return;
    // A long sweep is all in the CSV; the page shows its first rows.
    rows.slice(0, shownRows + 1).forEach((row, r) => {
      const tr = table.insertRow();
      for (const field of row) {
        const cell = document.createElement(r === 0 ? 'th' : 'td');
        cell.textContent = field;
        tr.appendChild(cell);
      }
    });
    const note = document.getElementById('table-note');
    note.hidden = rows.length - 1 <= shownRows;
    note.textContent = `The first ${shownRows} of ${rows.length - 1} rows; the CSV holds them all.`;
  }

  const form = document.getElementById('run-form');
  const formError = document.getElementById('form-error');
  const download = document.getElementById('download');
  let downloadUrl = null;

  function showMode() {
    const sweep = form.elements.mode.value === 'sweep';
    document.getElementById('single-row').hidden = sweep;
    document.getElementById('sweep-row').hidden = !sweep;
  }
  for (const radio of form.elements.mode) radio.addEventListener('change', showMode);
  showMode();

  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    const chosen = [...form.querySelectorAll('input[name=env]:checked')].map((box) => box.value);
    if (chosen.length === 0) {
      formError.textContent = 'Choose at least one environment.';
      return;
    }
    const options = formOptions(form, chosen);
    formError.textContent = 'Computing…';
    window.kelvoFormDone = false;
    const compute = document.getElementById('compute');
    compute.disabled = true;
    const [table, chart] = await Promise.all([runKelvo(options.csv), runKelvo(options.chart)]);
    compute.disabled = false;
    const errors = [table.stderr, chart.stderr].filter((text) => text !== '');
    formError.textContent = [...new Set(errors)].join('');
    showTable(table.stdout);
    const svg = chart.files['kelvo.svg'];
    document.getElementById('chart').innerHTML = chart.status === 0 && svg ? decoder.decode(svg) : '';
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = null;
    download.hidden = table.status !== 0;
    if (table.status === 0) {
      downloadUrl = URL.createObjectURL(new Blob([table.stdout], {type: 'text/csv'}));
      download.href = downloadUrl;
    }
    window.kelvoFormResult = {csv: table.stdout, svg: svg ? decoder.decode(svg) : '', status: [table.status, chart.status]};
    window.kelvoFormDone = true;
  });
})();
