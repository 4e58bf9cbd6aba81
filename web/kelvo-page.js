// The page's script: it moves the keys typed into the terminal widget to a
// run of kelvo's module and the bytes the run writes back to the widget, and
// runs the module for the form with the options the form gives, showing the
// chart and the table figures it writes. Every figure and every message comes
// from the module itself; this script only lays the table's text out as HTML
// tables and marks a single frequency on the chart.
//
// Each run is a fresh instance of the module (createKelvo, from kelvo.js),
// with the hooks of platform/web/page_bridge.cpp as its `kelvo` option; the
// form's runs are made by kelvo-worker.js, a sweep's spread over several
// workers. For tests: window.kelvoTerminal is the widget (an @xterm/xterm
// Terminal), window.kelvoReady turns true once the dialogue waits for its
// first key, window.kelvoIdle is true whenever the dialogue waits with
// nothing typed ahead, or has ended, and the widget has shown everything
// written; window.kelvoFormDone turns true when a form's results are shown,
// window.kelvoFormOptions lists the options the form gives,
// window.kelvoWorkers is the number of workers and window.kelvoRunSweep(args,
// input) a sweep's run spread over them.
'use strict';

(() => {
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const breakByte = 3;  // Ctrl+C, the break key, as a terminal driver takes it

  // ---- The dialogue ----

  const terminal = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 200,
    cursorBlink: true,
    fontFamily: 'DejaVu Sans Mono, Liberation Mono, Menlo, Consolas, monospace',
    fontSize: 15,
    theme: {background: '#000000', foreground: '#c0c0c0'},
  });
  const terminalBox = document.getElementById('terminal-box');
  terminal.open(document.getElementById('terminal'));
  window.kelvoTerminal = terminal;
  window.kelvoReady = false;
  window.kelvoIdle = false;

  // Tab is the documented way out of the widget: it moves the focus as it
  // does everywhere else on the page, and the dialogue never sees it.
  terminal.attachCustomKeyEventHandler((event) => !(event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey));

  // The widget keeps its 80 by 25 cells: its font is the largest (up to the
  // usual 15 px) whose 80 columns, measured in the widget's font, fit the
  // box's width; the box scrolls if even the smallest does not. The width is
  // measured apart because the widget takes a new size only when it next
  // draws.
  const largestFont = 15;
  const smallestFont = 6;
  const scrollBarRoom = 14;  // kelvo-page.css gives the widget's scroll bar this room
  const measure = document.createElement('canvas').getContext('2d');
  function fitTerminal() {
    const style = getComputedStyle(terminalBox);
    const room = terminalBox.parentElement.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    let size = largestFont;
    for (; size > smallestFont; --size) {
      measure.font = `${size}px ${terminal.options.fontFamily}`;
      if (80 * measure.measureText('W').width * 1.01 + scrollBarRoom <= room) break;
    }
    if (terminal.options.fontSize !== size) terminal.options.fontSize = size;
  }
  let fitFrame = 0;
  window.addEventListener('resize', () => {
    cancelAnimationFrame(fitFrame);
    fitFrame = requestAnimationFrame(fitTerminal);
  });
  fitTerminal();

  const statusLine = document.getElementById('dialogue-status');
  const restartButton = document.getElementById('restart');
  const messages = document.getElementById('dialogue-messages');
  const mirror = document.getElementById('dialogue-mirror');

  // After everything written so far has been drawn.
  function afterShown(action) {
    terminal.write('', action);
  }

  // The live region holds the dialogue's lines as the widget shows them:
  // every line above the cursor, the cursor's own line when it is a prompt
  // still unanswered (so that each typed key is not read out again with the
  // whole line), and every line once the run has ended. Lines are kept by
  // their place in the widget's buffer, so a line scrolled off the screen
  // stays.
  function mirrorScreen(ended) {
    const buffer = terminal.buffer.active;
    const cursorLine = buffer.baseY + buffer.cursorY;
    for (let i = 0; i < buffer.length; ++i) {
      const line = buffer.getLine(i);
      let text = line ? line.translateToString(true) : '';
      if (!ended && (i > cursorLine || (i === cursorLine && !text.trimEnd().endsWith('?')))) text = '';
      let entry = mirror.querySelector(`[data-line="${i}"]`);
      if (text.trim() === '') {
        if (entry && (ended || i < cursorLine)) entry.remove();
        continue;
      }
      if (entry && entry.textContent === text) continue;
      if (!entry) {
        entry = document.createElement('p');
        entry.dataset.line = String(i);
        const next = [...mirror.children].find((other) => Number(other.dataset.line) > i);
        mirror.insertBefore(entry, next || null);
      }
      entry.textContent = text;
    }
  }

  // The dialogue's run: its queue of typed bytes and the break flag.
  let dialogue = null;

  function dialogueHooks(run) {
    return {
      terminal: true,
      get breakPending() { return run.breakPending; },
      set breakPending(value) { run.breakPending = value; },
      write(fd, bytes) {
        if (fd === 2) {
          // Standard error, beside the widget: the program's warnings and
          // the line that says what stopped a run.
          run.errors.push(bytes);
          const text = run.errors.map((part) => decoder.decode(part, {stream: true})).join('') + decoder.decode();
          messages.replaceChildren(...text.split('\n').filter((line) => line !== '').map((line) => {
            const p = document.createElement('p');
            p.textContent = line;
            return p;
          }));
          return;
        }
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
            mirrorScreen(false);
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
      mirrorScreen(true);
      statusLine.textContent = status === 0 ? 'The run has ended.'
          : status === 130 ? 'The run was stopped (Ctrl+C).'
          : `The run has ended with status ${status}.`;
      restartButton.hidden = false;
      window.kelvoIdle = true;
    });
  }

  function startDialogue() {
    const run = {queue: [], breakPending: false, wake: null, ended: false, written: [], errors: []};
    dialogue = run;
    window.kelvoReady = false;
    window.kelvoIdle = false;
    restartButton.hidden = true;
    statusLine.textContent = 'Running.';
    messages.replaceChildren();
    mirror.replaceChildren();
    terminal.reset();
    createKelvo({
      kelvo: dialogueHooks(run),
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onExit: (status) => dialogueEnded(run, status),
    }).then((module) => {
      if (document.activeElement === document.body || document.activeElement === restartButton) terminal.focus();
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

  // ---- The form's runs, in the workers, one message each ----

  // A worker for each processor the machine has, as many as the native
  // program's sweep takes at most: a sweep's run is spread over them all,
  // each computing one share of its points, and the shares' outputs joined
  // in order are the whole run's bytes. Other runs go to one worker each, in
  // turn.
  const maxWorkers = 8;
  const workerCount = Math.max(1, Math.min(maxWorkers, Math.floor(navigator.hardwareConcurrency) || 1));
  const workers = [];
  const pending = new Map();
  let lastRun = 0;
  let nextWorker = 0;
  for (let i = 0; i < workerCount; ++i) {
    const worker = new Worker('kelvo-worker.js');
    worker.onmessage = (event) => {
      pending.get(event.data.id)(event.data);
      pending.delete(event.data.id);
    };
    workers.push(worker);
  }
  function post(worker, args, input, share) {
    const id = ++lastRun;
    return new Promise((resolve) => {
      pending.set(id, resolve);
      worker.postMessage({id, args, input, share});
    });
  }

  // The shares' outputs up to the first that failed, which ends the run
  // there as the whole run ends at its failing point; the diagnostics are
  // that share's (each share writes the run's warnings too) or the first's.
  function joinShares(shares) {
    const failed = shares.findIndex((share) => share.status !== 0);
    const last = failed < 0 ? shares.length - 1 : failed;
    // Joined with +, which V8 keeps as a rope of the parts until the text
    // is read, not copied into one string here.
    return {status: shares[last].status, stdout: shares.slice(0, last + 1).reduce((text, share) => text + share.stdout, ''),
            stderr: shares[failed < 0 ? 0 : failed].stderr, files: shares[0].files};
  }

  // The input, when given, is the run's standard input; a sweep (of a
  // machine format or the table) is spread over the workers.
  function runKelvo(args, input = '', sweep = false) {
    if (!sweep || workers.length === 1) {
      const worker = workers[nextWorker];
      nextWorker = (nextWorker + 1) % workers.length;
      return post(worker, args, input, null);
    }
    return Promise.all(workers.map((worker, part) => post(worker, args, input, {part, parts: workers.length})))
        .then(joinShares);
  }
  // For tests and the benchmark: how many workers, and a sweep's run on them.
  window.kelvoWorkers = workers.length;
  window.kelvoRunSweep = (args, input = '') => runKelvo(args, input, true);

  // ---- The form, from one description ----

  // Each field is one option of the command line. `parts` join into one
  // value (FROM:TO:POINTS); `choices` are boxes whose checked values join
  // with commas; `lines` is a text area handed to the run as its standard
  // input (the option's value is `-`), checked alone by a run with `check`
  // (a list is read after the scan, so --help would not look at it); `flag`
  // is an option without a value, given whenever its mode is chosen; `mode`
  // shows the field for one way of giving frequencies only; `about` matches
  // the program's messages on the value that name no option (a warning, the
  // list's lines); `chart: false` leaves the option out of the chart's run
  // (the chart refuses it), `chart: 'with-nf'` gives it to the chart only
  // with a receiver noise figure (the chart's receiver line is the only one
  // behind the losses). An empty value leaves the option out. The hint
  // under each field is the option's own line of `kelvo --help`, ranges and
  // all. Frequencies and bandwidths take a unit, so their keyboard is text.
  const formFields = [
    {name: 'frequency', option: '--frequency', short: '-f', label: 'Frequency', unit: 'MHz', initial: '100',
     group: 'frequencies', mode: 'single', chart: false, inputmode: 'text'},
    {name: 'sweep', option: '--sweep', label: 'Sweep', group: 'frequencies', mode: 'sweep', join: ':', parts: [
      {name: 'from', label: 'From', unit: 'MHz', initial: '0.3', inputmode: 'text'},
      {name: 'to', label: 'To', unit: 'MHz', initial: '1000', inputmode: 'text'},
      {name: 'points', label: 'Points', unit: '', initial: '50', inputmode: 'numeric'}]},
    {name: 'frequencies', option: '--frequencies', label: 'Frequencies, one a line', unit: 'MHz',
     initial: '3.5\n7.1\n14.2\n144\n432', group: 'frequencies', mode: 'list', lines: true,
     about: /\bstandard input\b/, check: ['--format=csv', '--bandwidth=1', '--environment=galactic']},
    {name: 'crossover', option: '--crossover', label: 'Crossovers', group: 'frequencies', mode: 'crossover',
     flag: true, chart: false},
    {name: 'bandwidth', option: '--bandwidth', short: '-b', label: 'Bandwidth', unit: 'kHz', initial: '10',
     group: 'receiver', inputmode: 'text'},
    {name: 'noise', option: '--noise', short: '-n', label: 'Noise density', unit: 'dBW/Hz', initial: '-170',
     group: 'receiver', placeholder: 'none', about: /noise density/},
    {name: 'nf', option: '--receiver-nf', label: 'Receiver noise figure', unit: 'dB', initial: '6',
     group: 'receiver', placeholder: 'none'},
    {name: 'snr', option: '--snr', label: 'S/N', unit: 'dB', initial: '', group: 'receiver', placeholder: '10',
     chart: false},
    {name: 'max-degradation', option: '--max-degradation', label: 'Degradation limit', unit: 'dB', initial: '',
     group: 'receiver', placeholder: 'none', chart: false},
    {name: 'antenna-loss', option: '--antenna-loss', chart: 'with-nf', label: 'Antenna circuit loss', unit: 'dB', initial: '',
     group: 'losses', placeholder: '0'},
    {name: 'antenna-temperature', option: '--antenna-temperature', chart: 'with-nf', label: 'Antenna circuit temperature', unit: 'K', initial: '',
     group: 'losses', placeholder: '290'},
    {name: 'line-loss', option: '--line-loss', chart: 'with-nf', label: 'Line loss', unit: 'dB', initial: '', group: 'losses',
     placeholder: '0'},
    {name: 'line-temperature', option: '--line-temperature', chart: 'with-nf', label: 'Line temperature', unit: 'K', initial: '',
     group: 'losses', placeholder: '290'},
    {name: 'env', option: '--environment', label: 'Environments', group: 'environments', choices: [
      {value: 'business', label: 'business'}, {value: 'residential', label: 'residential'},
      {value: 'rural', label: 'rural'}, {value: 'quiet-rural', label: 'quiet rural'},
      {value: 'galactic', label: 'galactic'}]},
  ];
  const groups = [
    {name: 'frequencies', legend: 'Frequencies', modes: [
      {value: 'single', label: 'one frequency'}, {value: 'sweep', label: 'a sweep'}, {value: 'list', label: 'a list'},
      {value: 'crossover', label: 'crossovers'}]},
    {name: 'receiver', legend: 'Receiver'},
    {name: 'losses', legend: 'Losses before the receiver'},
    {name: 'environments', legend: 'Environments'},
  ];
  const modeNames = groups.find((group) => group.modes).modes.map((mode) => mode.value);
  window.kelvoFormOptions = formFields.map((field) => field.option);

  const form = document.getElementById('run-form');
  const formError = document.getElementById('form-error');
  const formStatus = document.getElementById('form-status');

  function element(tag, attributes = {}, children = []) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(attributes)) {
      if (value === undefined || value === null || value === false) continue;
      if (key === 'text') node.textContent = value;
      else node.setAttribute(key, value === true ? '' : value);
    }
    node.append(...children);
    return node;
  }

  function textInput(name, label, unit, initial, extra = {}) {
    return element('label', {class: 'field-part'}, [
      element('span', {class: 'label', text: label}),
      element('input', {name, value: initial, inputmode: extra.inputmode || 'decimal', autocomplete: 'off',
                        placeholder: extra.placeholder, 'aria-describedby': extra.describedby}),
      unit ? element('span', {class: 'unit', text: unit}) : '',
    ]);
  }

  // A list, one value a line; a file chosen on the visitor's machine is read
  // into it, so that the address and the runs have the list as text.
  function linesInput(field, describedby) {
    const area = element('textarea', {name: field.name, id: `${field.name}-input`, rows: '6', spellcheck: 'false',
                                      autocomplete: 'off', 'aria-describedby': describedby, text: field.initial});
    const picker = element('input', {type: 'file', id: `${field.name}-file`, accept: '.txt,.csv,.lst,text/plain'});
    picker.addEventListener('change', async () => {
      if (!picker.files.length) return;
      area.value = await picker.files[0].text();
      picker.value = '';
      area.dispatchEvent(new Event('change'));
    });
    return element('div', {class: 'lines'}, [
      element('label', {class: 'label', for: area.id, text: `${field.label} (${field.unit}, or with a unit)`}),
      area,
      element('label', {class: 'file-pick'}, [element('span', {text: 'Or read a file into the list: '}), picker]),
    ]);
  }

  function buildForm() {
    const holder = document.getElementById('form-fields');
    for (const group of groups) {
      const fieldset = element('fieldset', {}, [element('legend', {text: group.legend})]);
      if (group.modes) {
        fieldset.append(element('div', {class: 'modes'}, group.modes.map((mode, i) => element('label', {}, [
          element('input', {type: 'radio', name: 'mode', value: mode.value, checked: i === 0}), ` ${mode.label}`]))));
      }
      for (const field of formFields.filter((f) => f.group === group.name)) {
        const hintId = `${field.name}-hint`;
        const messageId = `${field.name}-message`;
        const describedby = `${hintId} ${messageId}`;
        const box = element('div', {class: 'field', id: `${field.name}-field`, 'data-option': field.option});
        if (field.choices) {
          const boxes = element('fieldset', {class: 'choices', 'aria-describedby': describedby}, [
            element('legend', {class: 'visually-hidden', text: field.label}),
            ...field.choices.map((choice) => element('label', {}, [
              element('input', {type: 'checkbox', name: field.name, value: choice.value, checked: true}),
              ` ${choice.label}`]))]);
          box.append(boxes);
        } else if (field.lines) {
          box.append(linesInput(field, describedby));
        } else if (field.flag) {
          box.append(element('p', {class: 'flag label', text: field.label}));
        } else if (field.parts) {
          box.append(element('div', {class: 'parts', role: 'group', 'aria-label': field.label},
              field.parts.map((part) => textInput(part.name, part.label, part.unit, part.initial,
                                                  {...part, describedby}))));
        } else {
          box.append(textInput(field.name, field.label, field.unit, field.initial, {...field, describedby}));
        }
        box.append(element('p', {class: 'field-hint', id: hintId}),
                   element('p', {class: 'field-message', id: messageId, 'aria-live': 'polite'}));
        fieldset.append(box);
      }
      holder.append(fieldset);
    }
  }
  buildForm();

  const fieldBox = (field) => document.getElementById(`${field.name}-field`);
  const fieldInputs = (field) => [...fieldBox(field).querySelectorAll('input:not([type=file]), textarea')];
  const modeOn = (field) => !field.mode || form.elements.mode.value === field.mode;

  // The option's words as the command line takes them, or null when the
  // field is left empty (or not in use for the chosen mode).
  function fieldArgs(field) {
    if (!modeOn(field)) return null;
    if (field.flag) return [field.option];
    // An empty list is the program's to refuse.
    if (field.lines) return [`${field.option}=-`];
    let value;
    if (field.choices) {
      const chosen = fieldInputs(field).filter((box) => box.checked).map((box) => box.value);
      // Every box checked is the command line's default.
      if (chosen.length === field.choices.length) return null;
      value = chosen.join(',');
    } else if (field.parts) {
      const parts = fieldInputs(field).map((input) => input.value.trim());
      if (parts.every((part) => part === '')) return null;
      value = parts.join(field.join);
    } else {
      value = fieldInputs(field)[0].value.trim();
      if (value === '') return null;
    }
    return [`${field.option}=${value}`];
  }

  function formArgs(forChart) {
    const receiver = fieldArgs(formFields.find((field) => field.option === '--receiver-nf')) !== null;
    const inChart = (field) => field.chart !== false && (field.chart !== 'with-nf' || receiver);
    return formFields.filter((field) => !forChart || inChart(field)).flatMap((field) => fieldArgs(field) || []);
  }

  // The standard input of the form's runs: the list, when one is in use.
  function formInput() {
    const field = formFields.find((f) => f.lines && modeOn(f));
    return field ? fieldInputs(field)[0].value : '';
  }

  function showMode() {
    for (const field of formFields) if (field.mode) fieldBox(field).hidden = form.elements.mode.value !== field.mode;
  }
  for (const radio of form.elements.mode) radio.addEventListener('change', showMode);

  // The program's message beside the field it names; what names no field
  // goes under the form.
  function clearMessages() {
    for (const field of formFields) {
      document.getElementById(`${field.name}-message`).textContent = '';
      for (const input of fieldInputs(field)) input.removeAttribute('aria-invalid');
    }
    formError.textContent = '';
  }

  function fieldNamedIn(message) {
    let first = null;
    let at = Infinity;
    for (const field of formFields) {
      const about = field.about ? message.search(field.about) : -1;
      if (about >= 0 && about < at) {
        at = about;
        first = field;
      }
      for (const name of [field.option, field.short].filter(Boolean)) {
        const found = message.search(new RegExp(`(^|[\\s'])${name.replace(/[-]/g, '\\-')}(?![\\w-])`));
        if (found >= 0 && found < at) {
          at = found;
          first = field;
        }
      }
    }
    return first;
  }

  function showMessage(message) {
    const field = fieldNamedIn(message);
    if (field && !fieldBox(field).hidden) {
      document.getElementById(`${field.name}-message`).textContent = message;
      for (const input of fieldInputs(field)) input.setAttribute('aria-invalid', 'true');
    } else {
      formError.textContent = message;
    }
  }

  // A field is checked on its own as it changes, as the command line checks
  // its value: the option alone, before --help (which ends the scan once
  // the values before it were taken).
  async function checkField(field) {
    const args = fieldArgs(field);
    const message = document.getElementById(`${field.name}-message`);
    let text = '';
    if (args !== null) {
      const result = field.lines ? await runKelvo([...args, ...field.check], fieldInputs(field)[0].value)
          : await runKelvo([...args, '--help']);
      if (result.status !== 0) text = result.stderr.trim();
    }
    message.textContent = text;
    for (const input of fieldInputs(field)) {
      if (text) input.setAttribute('aria-invalid', 'true');
      else input.removeAttribute('aria-invalid');
    }
  }
  for (const field of formFields) {
    for (const input of fieldInputs(field)) input.addEventListener('change', () => checkField(field));
  }

  // The hints: each option's text from --help.
  runKelvo(['--help']).then((result) => {
    const help = new Map();
    let current = null;
    for (const line of result.stdout.split('\n')) {
      const start = /^ {2}(?:-\w, |    )--([\w-]+)(?:=\S+)?(?: {2,}(.*))?$/.exec(line);
      if (start) {
        current = start[1];
        help.set(current, start[2] || '');
      } else if (current && /^ {20,}\S/.test(line)) {
        help.set(current, `${help.get(current)} ${line.trim()}`.trim());
      } else {
        current = null;
      }
    }
    for (const field of formFields) {
      document.getElementById(`${field.name}-hint`).textContent = help.get(field.option.slice(2)) || '';
    }
  });

  // ---- The state in the address ----

  function formState() {
    const state = new URLSearchParams();
    state.set('mode', form.elements.mode.value);
    for (const field of formFields) {
      if (!modeOn(field)) continue;
      if (field.choices) {
        state.set(field.name, fieldInputs(field).filter((box) => box.checked).map((box) => box.value).join(','));
      } else if (field.lines) {
        state.set(field.name, fieldInputs(field)[0].value);
      } else {
        for (const input of fieldInputs(field)) state.set(input.name, input.value.trim());
      }
    }
    return state;
  }

  // Fills the form from an address's query; fields it does not name keep
  // their first values.
  function fillForm(state) {
    form.reset();
    const mode = state.get('mode');
    const chosen = modeNames.includes(mode) ? mode : modeNames[0];
    for (const radio of form.elements.mode) radio.checked = radio.value === chosen;
    for (const field of formFields) {
      if (field.choices) {
        if (!state.has(field.name)) continue;
        const chosen = state.get(field.name).split(',');
        for (const box of fieldInputs(field)) box.checked = chosen.includes(box.value);
      } else {
        for (const input of fieldInputs(field)) if (state.has(input.name)) input.value = state.get(input.name);
      }
    }
    showMode();
  }

  // ---- The results ----

  const results = document.getElementById('results');
  const figures = document.getElementById('figures');
  const chartBox = document.getElementById('chart');
  const chartCaption = document.getElementById('chart-caption');
  const chartError = document.getElementById('chart-error');
  const pager = document.getElementById('pager');
  const pageNote = document.getElementById('page-note');
  const downloads = {
    csv: document.getElementById('download-csv'),
    json: document.getElementById('download-json'),
    svg: document.getElementById('download-svg'),
  };
  const pngButton = document.getElementById('download-png');
  let shownSvg = '';

  function setDownload(link, text, type) {
    if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
    if (text === null) {
      link.removeAttribute('href');
      link.hidden = true;
      return;
    }
    link.hidden = false;
    link.href = URL.createObjectURL(new Blob([text], {type}));
  }

  // The table format's text as figures: a paragraph (lines between blank
  // lines) whose column heads end in a line starting "Environment" is a
  // table, its columns ending where that line's words end; the heads are
  // the lines above that one whose first column is blank, and the lines
  // between them and the first (the losses a receiver is behind) go with
  // the first into the caption; a paragraph of
  // indented lines is a list of figures, one per line, its label and values
  // apart by two spaces or more. A paragraph headed "N MHz" starts a
  // frequency. Anything else is shown as it was written.
  function paragraphs(text) {
    return text.replace(/\r\n/g, '\n').split(/\n\s*\n/).map((block) => block.split('\n').filter((line) => line !== ''))
        .filter((lines) => lines.length > 0);
  }

  function tableOfColumns(lines) {
    const headEnd = lines.findIndex((line) => line.startsWith('Environment'));
    if (headEnd < 1) return null;
    const ends = [...lines[headEnd].matchAll(/\S+/g)].map((word) => word.index + word[0].length);
    const cut = (line) => ends.map((end, i) => line.slice(i === 0 ? 0 : ends[i - 1], i + 1 === ends.length ? undefined : end).trim());
    let headStart = headEnd;
    while (headStart > 1 && lines[headStart - 1].slice(0, ends[0]).trim() === '') --headStart;
    const caption = element('caption', {text: lines[0]});
    for (const note of lines.slice(1, headStart)) {
      caption.append(' ', element('span', {class: /^\s/.test(note) ? 'note indented' : 'note', text: note.trim()}));
    }
    const table = element('table', {class: 'figures'}, [caption]);
    const head = table.createTHead();
    const heads = ends.map(() => []);
    for (const line of lines.slice(headStart, headEnd + 1)) cut(line).forEach((word, i) => { if (word) heads[i].push(word); });
    const headRow = head.insertRow();
    heads.forEach((words, i) => {
      const cell = element('th', {scope: 'col'});
      words.forEach((word, w) => {
        if (w > 0) cell.append(' ');
        cell.append(element('span', {class: w + 1 === words.length && i > 0 && words.length > 1 ? 'unit' : 'name', text: word}));
      });
      headRow.append(cell);
    });
    const body = table.createTBody();
    for (const line of lines.slice(headEnd + 1)) {
      const row = body.insertRow();
      cut(line).forEach((word, i) => row.append(element(i === 0 ? 'th' : 'td', {scope: i === 0 ? 'row' : undefined, text: word})));
    }
    return table;
  }

  function listOfFigures(lines) {
    if (!lines.slice(1).every((line) => /^ {2}\S/.test(line))) return null;
    const table = element('table', {class: 'figures report'}, [element('caption', {text: lines[0]})]);
    const body = table.createTBody();
    for (const line of lines.slice(1)) {
      const [label, ...values] = line.trim().split(/ {2,}/);
      const row = body.insertRow();
      row.append(element('th', {scope: 'row', text: label}));
      values.forEach((value, i) => row.append(element('td', {text: value, colspan: i + 1 === values.length && values.length < 2 ? '2' : undefined})));
    }
    return table;
  }

  function frequencyBlocks(text) {
    const blocks = [];
    for (const lines of paragraphs(text)) {
      if (/^[0-9][0-9.eE+-]* MHz\b/.test(lines[0]) || blocks.length === 0) blocks.push([]);
      blocks[blocks.length - 1].push(lines);
    }
    return blocks;
  }

  function showBlock(block) {
    const section = element('section', {class: 'frequency', 'aria-label': block[0][0], tabindex: '0'});
    for (const lines of block) {
      section.append(tableOfColumns(lines) || listOfFigures(lines) || element('pre', {text: lines.join('\n')}));
    }
    return section;
  }

  const blocksPerPage = 10;
  let shownBlocks = [];
  let pageStart = 0;

  function showPage(start) {
    pageStart = start;
    figures.replaceChildren(...shownBlocks.slice(start, start + blocksPerPage).map(showBlock));
    const many = shownBlocks.length > blocksPerPage;
    pager.hidden = !many;
    if (many) {
      const last = Math.min(start + blocksPerPage, shownBlocks.length);
      pageNote.textContent = `Frequencies ${start + 1} to ${last} of ${shownBlocks.length}; the CSV and JSON downloads hold them all, unrounded.`;
      document.getElementById('page-previous').disabled = start === 0;
      document.getElementById('page-next').disabled = last === shownBlocks.length;
    }
  }
  document.getElementById('page-previous').addEventListener('click', () => showPage(Math.max(0, pageStart - blocksPerPage)));
  document.getElementById('page-next').addEventListener('click', () => showPage(pageStart + blocksPerPage));

  // A frequency is marked on the chart by its place on the log axis that the
  // chart's own tick labels give; the labels of several marks (the
  // crossovers) stand one above the other, and a label in the right half
  // of the frame stands left of its line, inside the frame.
  const svgNamespace = 'http://www.w3.org/2000/svg';
  function markFrequency(svg, mhz, text = `${mhz} MHz`, place = 0) {
    const ticks = [...svg.querySelectorAll('text.x-tick')].map((tick) => ({mhz: Number(tick.textContent), x: Number(tick.getAttribute('x'))}));
    const frame = [...svg.querySelectorAll('rect')].find((rect) => rect.getAttribute('fill') === 'none');
    if (ticks.length < 2 || !frame || !(mhz > 0)) return false;
    const first = ticks[0];
    const last = ticks[ticks.length - 1];
    if (mhz < first.mhz || mhz > last.mhz) return false;
    const x = first.x + (Math.log(mhz / first.mhz) / Math.log(last.mhz / first.mhz)) * (last.x - first.x);
    const top = Number(frame.getAttribute('y'));
    const bottom = top + Number(frame.getAttribute('height'));
    const middle = Number(frame.getAttribute('x')) + Number(frame.getAttribute('width')) / 2;
    const mark = document.createElementNS(svgNamespace, 'g');
    mark.setAttribute('class', 'marked-frequency');
    const line = document.createElementNS(svgNamespace, 'line');
    for (const [key, value] of Object.entries({x1: x, x2: x, y1: top, y2: bottom, stroke: '#1a1a1a', 'stroke-width': 2, 'stroke-dasharray': '6 3'})) {
      line.setAttribute(key, String(value));
    }
    const label = document.createElementNS(svgNamespace, 'text');
    for (const [key, value] of Object.entries({x: x > middle ? x - 5 : x + 5, 'text-anchor': x > middle ? 'end' : 'start',
                                              y: bottom - 8 - 17 * place, 'font-size': 13, fill: '#1a1a1a', stroke: '#fff', 'stroke-width': 4,
                                              'paint-order': 'stroke', 'font-weight': 'bold'})) {
      label.setAttribute(key, String(value));
    }
    label.textContent = text;
    mark.append(line, label);
    frame.before(mark);
    return true;
  }

  // The marks: the single frequency's, or each environment's crossover.
  function showChart(svgText, single, crossings) {
    chartBox.innerHTML = svgText;
    const svg = chartBox.querySelector('svg');
    if (!svg) return '';
    svg.setAttribute('role', 'img');
    svg.setAttribute('aria-labelledby', 'chart-caption');
    const title = svg.querySelector('title') ? svg.querySelector('title').textContent : 'The chart';
    const names = [...svg.querySelectorAll('g.curve')].map((curve) => curve.dataset.name);
    const ticks = [...svg.querySelectorAll('text.x-tick')].map((tick) => tick.textContent);
    let caption = `${title}: the median noise factor Fa in dB above kT0 of ${names.join(', ')}, from ${ticks[0]} to ${ticks[ticks.length - 1]} MHz, with each environment's decile range.`;
    if (single !== null) {
      caption += markFrequency(svg, Number(single)) ? ` The line marks ${single} MHz.` : ` ${single} MHz is outside the chart.`;
    }
    const marked = crossings.filter((crossing, i) => markFrequency(svg, Number(crossing.mhz), `${crossing.name} ${crossing.mhz} MHz`, i));
    if (marked.length > 0) {
      caption += ` The lines mark where the noise of ${marked.map((crossing) => `${crossing.name} (${crossing.mhz} MHz)`).join(', ')} meets the system's own.`;
    }
    chartCaption.textContent = `${caption} The figures are in the tables below.`;
    return new XMLSerializer().serializeToString(svg);
  }

  pngButton.addEventListener('click', () => {
    const svg = chartBox.querySelector('svg');
    if (!svg) return;
    const box = svg.viewBox.baseVal;
    const image = new Image();
    const source = URL.createObjectURL(new Blob([shownSvg], {type: 'image/svg+xml'}));
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = box.width * 2;
      canvas.height = box.height * 2;
      const context = canvas.getContext('2d');
      context.scale(2, 2);
      context.drawImage(image, 0, 0, box.width, box.height);
      URL.revokeObjectURL(source);
      canvas.toBlob((png) => {
        const link = element('a', {download: 'kelvo.png', href: URL.createObjectURL(png)});
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      }, 'image/png');
    };
    image.src = source;
  });

  const compute = document.getElementById('compute');

  async function computeForm() {
    clearMessages();
    const args = formArgs(false);
    const input = formInput();
    const mode = form.elements.mode.value;
    const chartArgs = ['--plot', 'kelvo.svg', ...formArgs(true)];
    formStatus.textContent = 'Computing…';
    window.kelvoFormDone = false;
    compute.disabled = true;
    const sweep = mode === 'sweep' || mode === 'list';
    const [table, csv, json, chart] = await Promise.all([
      runKelvo([...args, '--format', 'table'], input, sweep), runKelvo([...args, '--format', 'csv'], input, sweep),
      runKelvo([...args, '--format', 'json'], input, sweep), runKelvo(chartArgs, input)]);
    compute.disabled = false;
    formStatus.textContent = '';
    const svg = chart.files['kelvo.svg'] ? decoder.decode(chart.files['kelvo.svg']) : '';
    if (table.status !== 0) {
      for (const line of table.stderr.split('\n').filter((text) => text !== '')) showMessage(line);
      results.hidden = true;
    } else {
      // A warning (a positive density) goes beside its field; the run went on.
      for (const line of table.stderr.split('\n').filter((text) => text !== '')) showMessage(line);
      results.hidden = false;
      shownBlocks = frequencyBlocks(table.stdout);
      showPage(0);
      const count = shownBlocks.length;
      const what = mode === 'crossover' ? 'Where each environment\'s noise meets the system\'s own'
          : count === 1 ? 'One frequency' : `${count} frequencies`;
      // The command line, each word kept whole where the line has room.
      const words = ['kelvo', ...args].flatMap((word) => [' ', element('code', {class: 'word', text: word})]);
      document.getElementById('results-summary').replaceChildren(`${what}, from`, ...words,
          args.includes('--frequencies=-') ? ' with the list as its standard input' : '');
      // The frequency as the program read it, unit and all, from the
      // table's first caption; the crossovers from their table's rows.
      const first = /^([0-9][0-9.eE+-]*) MHz\b/.exec(shownBlocks[0] ? shownBlocks[0][0][0] : '');
      const single = mode === 'single' && first ? first[1] : null;
      const crossings = mode !== 'crossover' ? [] : shownBlocks.flat().flatMap((lines) => lines)
          .map((line) => /^(\S.*?)\s{2,}([0-9][0-9.eE+-]*) MHz\b/.exec(line)).filter(Boolean)
          .map((found) => ({name: found[1].toLowerCase(), mhz: found[2]}));
      setDownload(downloads.csv, csv.status === 0 ? csv.stdout : null, 'text/csv');
      setDownload(downloads.json, json.status === 0 ? json.stdout : null, 'application/jsonl');
      chartError.textContent = chart.status === 0 ? '' : chart.stderr.trim();
      shownSvg = chart.status === 0 && svg ? showChart(svg, single, crossings) : '';
      if (!shownSvg) {
        chartBox.replaceChildren();
        chartCaption.textContent = '';
      }
      chartBox.hidden = !shownSvg;
      setDownload(downloads.svg, shownSvg || null, 'image/svg+xml');
      pngButton.hidden = !shownSvg;
    }
    window.kelvoFormResult = {args, chartArgs, input, table: table.stdout, csv: csv.stdout, json: json.stdout, svg,
                              status: [table.status, csv.status, json.status, chart.status]};
    window.kelvoFormDone = true;
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const state = `?${formState()}`;
    if (location.search !== state) history.pushState(null, '', state);
    computeForm();
  });

  // An address with a query opens with its form filled and computed; back
  // and forward move between the states the form was computed in.
  function openAddress() {
    fillForm(new URLSearchParams(location.search));
    if (location.search.length > 1) {
      computeForm();
    } else {
      clearMessages();
      results.hidden = true;
    }
  }
  window.addEventListener('popstate', openAddress);
  if (location.search.length > 1) openAddress();
  else showMode();
})();
