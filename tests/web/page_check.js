// The page in headless chromium against the native program. Each dialogue
// case (the fixtures, and the keys only a terminal has) is typed into the page's terminal widget key by key, each key once
// the run waits for one with nothing typed ahead; the same keys go to the
// native program on an 80x25 pseudo-terminal (native_screen.py). The bytes
// the page's run wrote must equal the native run's, and the widget's 25 rows
// and cursor must equal those of a fresh widget fed the native bytes. The
// form's CSV and chart must equal the native program's for the same entries.
//
// The form's figures must be the native table format's, its downloads the
// native CSV, JSON and chart; its refusals the native messages. The page is
// also checked for what a visitor needs: the address that reopens a run,
// Tab out of the terminal, the live region, the warning beside the terminal,
// a sweep spread over several workers (the machine's processors, forced to
// a few) giving the native bytes,
// the layouts at 390 and 1280 px (pictures kept in SCREENSHOT_DIR) and an
// axe-core audit at both.
//
// Usage: node page_check.js PAGE_DIR NATIVE_KELVO FIXTURES_DIR SCREENSHOT_DIR
// (puppeteer-core and axe-core found through NODE_PATH; chromium at $CHROMIUM
// or /usr/bin/chromium, with --no-sandbox only as root). Prints one line per
// case and "N passed, N failed".
'use strict';

const {execFileSync, spawnSync} = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [pageDir, nativeKelvo, fixturesDir, screenshotDir] = process.argv.slice(2);
const nativeScreen = path.join(__dirname, 'native_screen.py');

const contentTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
};

// The page's folder as any static server gives it, on a loopback port of
// the system's choosing.
function serve(root) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// A fixture's piped input as keys: a line end is Enter, BS and DEL are
// Backspace, ESC is Escape. Null for input a terminal cannot type the same
// way (other control bytes, an entry left unfinished at the end).
function fixtureKeys(bytes) {
  const text = bytes.toString('utf8').replace(/\r\n?/g, '\n');
  if (!text.endsWith('\n')) return null;
  const keys = [];
  for (const ch of text) {
    if (ch === '\n') keys.push('Enter');
    else if (ch === '\b' || ch === '\x7f') keys.push('Backspace');
    else if (ch === '\x1b') keys.push('Escape');
    else if (ch < ' ') return null;
    else keys.push(ch);
  }
  return keys;
}

// The fixtures a terminal can type the same way whose run ends by itself
// (the worked example, the error reports, the editing ones; not those whose
// input runs out first, as a terminal's never does), then the editing keys
// and the break key as only a terminal has them.
function dialogueCases() {
  const cases = [];
  const names = fs.readdirSync(fixturesDir).filter((name) => name.endsWith('.in'))
      .map((name) => name.slice(0, -'.in'.length)).sort();
  for (const name of names) {
    const input = fs.readFileSync(path.join(fixturesDir, `${name}.in`));
    const keys = fixtureKeys(input);
    if (keys !== null && endsByItself(input)) cases.push({name, keys});
  }
  cases.push({name: 'keys_left_backspace_escape', keys: [
    '1', '2', '3', 'ArrowLeft', 'Backspace', '0', 'Enter', '1', '9', 'Escape', '1', '0', 'Enter',
    '-', '1', '7', '5', 'ArrowLeft', '0', 'Enter']});
  cases.push({name: 'break_key', keys: ['1', '0', '0', 'Enter', '5', 'Ctrl+C']});
  return cases;
}

// Runs that end before the input does are kept only where the piped run
// ends by its error report, not by the end of its input.
function endsByItself(input) {
  try {
    execFileSync(nativeKelvo, [], {input, stdio: ['pipe', 'ignore', 'pipe']});
    return true;
  } catch (failure) {
    return !String(failure.stderr).includes('input ended');
  }
}

function nativeRun(keys) {
  const result = JSON.parse(execFileSync('python3', [nativeScreen, nativeKelvo, ...keys], {encoding: 'utf8'}));
  return {bytes: Array.from(Buffer.from(result.bytes, 'base64')), status: result.status};
}

async function pressKey(page, key) {
  if (key === 'Ctrl+C') {
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
  } else if (['Enter', 'Backspace', 'Escape', 'ArrowLeft'].includes(key)) {
    await page.keyboard.press(key);
  } else {
    await page.keyboard.type(key);
  }
}

// The widget's 25 rows and its cursor.
function readScreen(terminal) {
  const buffer = terminal.buffer.active;
  const rows = [];
  for (let i = 0; i < 25; ++i) {
    const line = buffer.getLine(buffer.viewportY + i);
    rows.push(line ? line.translateToString(true) : '');
  }
  return {rows, cursor: [buffer.cursorX, buffer.cursorY]};
}

async function typeCase(page, url, keys) {
  await page.goto(url);
  await page.waitForFunction(() => window.kelvoReady === true, {timeout: 20000});
  await page.focus('#terminal textarea');
  for (const key of keys) {
    await pressKey(page, key);
    await page.waitForFunction(() => window.kelvoIdle === true, {timeout: 20000});
  }
  return page.evaluate(`(${readScreen})(window.kelvoTerminal)`).then(async (screen) => ({
    ...screen,
    bytes: await page.evaluate(() => window.kelvoWritten()),
    status: await page.evaluate(() => document.getElementById('dialogue-status').textContent),
    restart: await page.evaluate(() => !document.getElementById('restart').hidden),
  }));
}

// The native bytes drawn by a fresh widget of the page's kind.
function nativeScreenInPage(page, bytes) {
  return page.evaluate(async (source, written) => {
    const holder = document.createElement('div');
    document.body.appendChild(holder);
    const terminal = new Terminal({cols: 80, rows: 25, scrollback: 200});
    terminal.open(holder);
    await new Promise((resolve) => terminal.write(new Uint8Array(written), resolve));
    const screen = eval(`(${source})`)(terminal);
    // Once the widget has drawn: disposed with a frame pending, it throws.
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    terminal.dispose();
    holder.remove();
    return screen;
  }, String(readScreen), bytes);
}

// The native program's output; the input, when given, is its standard input.
function nativeOutput(args, input) {
  return execFileSync(nativeKelvo, args, {encoding: 'utf8', input: input === undefined ? '' : input,
                                          stdio: ['pipe', 'pipe', 'pipe'], maxBuffer: 1 << 28});
}

// The form filled as a case gives it: the mode, the fields' values, the
// environments to uncheck.
async function fillForm(page, formCase) {
  await page.waitForSelector('#run-form input[name=bandwidth]');
  await page.click(`input[name=mode][value=${formCase.mode}]`);
  for (const [field, value] of Object.entries(formCase.fields)) {
    await page.$eval(`#run-form [name=${field}]`, (input, text) => { input.value = text; }, value);
  }
  for (const environment of formCase.unchecked) await page.click(`input[name=env][value=${environment}]`);
}

// Once the hints have come (from a run of --help): they move the button
// as they arrive, and a click aimed at it before would miss.
async function computeForm(page) {
  await page.waitForFunction(() => [...document.querySelectorAll('.field-hint')].every((hint) => hint.textContent !== ''),
                             {timeout: 20000});
  await page.evaluate(() => { window.kelvoFormDone = false; });
  await page.click('#compute');
  await page.waitForFunction(() => window.kelvoFormDone === true, {timeout: 60000});
}

// The figures as shown: each table's caption, each body row's cells, the
// pager's note (null when hidden).
function readFigures() {
  const normal = (text) => text.replace(/\s+/g, ' ').trim();
  return {
    captions: [...document.querySelectorAll('#figures caption')].map((caption) => normal(caption.textContent)),
    rows: [...document.querySelectorAll('#figures tbody tr')].map((tr) => [...tr.cells].map((cell) => normal(cell.textContent)).join(' ')),
    pager: document.getElementById('pager').hidden ? null : document.getElementById('page-note').textContent,
  };
}

// The same from the native table format's text, for its first frequencies:
// a paragraph's first line is its caption, with the lines under it that are
// not column heads (those start under the environments' names with
// spaces); its rows follow the column heads (up to the line starting
// "Environment"), or the caption alone.
function expectedFigures(text, frequencies) {
  const normal = (line) => line.replace(/\s+/g, ' ').trim();
  const captions = [];
  const rows = [];
  let seen = 0;
  for (const block of text.split(/\n\s*\n/)) {
    const lines = block.split('\n').filter((line) => line !== '');
    if (lines.length === 0) continue;
    if (/^[0-9][0-9.eE+-]* MHz\b/.test(lines[0]) && ++seen > frequencies) break;
    const head = lines.findIndex((line) => line.startsWith('Environment'));
    let headStart = head;
    while (headStart > 1 && lines[headStart - 1].startsWith(' '.repeat('Environment'.length))) --headStart;
    captions.push(normal(lines.slice(0, head < 0 ? 1 : headStart).join(' ')));
    rows.push(...lines.slice(head < 0 ? 1 : head + 1).map(normal));
  }
  return {captions, rows};
}

// The marks the chart should carry: the case's own, or where the native
// table puts each environment's crossover.
function expectedMarks(formCase, table) {
  if (formCase.mode !== 'crossover') return formCase.marked || [];
  return [...table.matchAll(/^(\S.*?) {2,}([0-9][0-9.eE+-]*) MHz\b/gm)].map((found) => `${found[1].toLowerCase()} ${found[2]} MHz`);
}

const statusText = (status) => (status === 0 ? 'The run has ended.'
    : status === 130 ? 'The run was stopped (Ctrl+C).' : `The run has ended with status ${status}.`);

async function main() {
  fs.mkdirSync(screenshotDir, {recursive: true});
  const server = await serve(path.resolve(pageDir));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []), '--disable-gpu'],
  });
  let passed = 0;
  let failed = 0;
  const check = (name, ok, detail) => {
    if (ok) ++passed; else ++failed;
    console.log(`${ok ? 'ok    ' : 'FAILED'} ${name}${ok || !detail ? '' : `\n${detail}`}`);
  };
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1500, height: 1000});
    const pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(String(error)));

    for (const {name, keys} of dialogueCases()) {
      const native = nativeRun(keys);
      const shown = await typeCase(page, url, keys);
      const expected = await nativeScreenInPage(page, native.bytes);
      const sameBytes = JSON.stringify(shown.bytes) === JSON.stringify(native.bytes);
      const sameScreen = JSON.stringify(shown.rows) === JSON.stringify(expected.rows) &&
          JSON.stringify(shown.cursor) === JSON.stringify(expected.cursor);
      check(`dialogue ${name}: bytes, 25 rows and cursor as native, ended with status ${native.status}`,
            sameBytes && sameScreen && shown.restart && shown.status === statusText(native.status),
            `page:\n${shown.rows.join('\n')}\n${shown.cursor}\nnative:\n${expected.rows.join('\n')}\n` +
            `${expected.cursor}\nbytes equal: ${sameBytes}; status line: ${shown.status}`);
    }

    // The restart button gives a fresh dialogue.
    await page.click('#restart');
    await page.waitForFunction(() => window.kelvoReady === true, {timeout: 20000});
    const fresh = await page.evaluate(`(${readScreen})(window.kelvoTerminal)`);
    check('restart: a fresh dialogue waits for the frequency',
          fresh.rows.some((row) => row.startsWith('ENTER FREQUENCY (MHZ)?')) && fresh.cursor[1] === 4);

    // The form, against the native program with the same entries and the
    // environments left checked: the table figures shown (the first page of
    // them), the CSV, JSON and chart downloads, and the chart.
    const formCases = [
      {name: 'sweep with density and noise figure, without rural', mode: 'sweep',
       fields: {from: '0.3', to: '1000', points: '60', bandwidth: '10', noise: '-170', nf: '6'}, unchecked: ['rural'],
       args: ['--sweep', '0.3:1000:60', '-b', '10', '--environment', 'business,residential,quiet-rural,galactic',
              '-n', '-170', '--receiver-nf', '6'],
       chart: ['--sweep', '0.3:1000:60', '-b', '10', '--environment', 'business,residential,quiet-rural,galactic',
               '-n', '-170', '--receiver-nf', '6'], frequencies: 60},
      // More points than one chunk of the sweep; S/N given.
      {name: 'sweep of 3000 points, quiet rural and galactic, S/N 3', mode: 'sweep',
       fields: {from: '1', to: '500', points: '3000', bandwidth: '2.5', noise: '-165', nf: '2', snr: '3'},
       unchecked: ['business', 'residential', 'rural'],
       args: ['--sweep', '1:500:3000', '-b', '2.5', '--environment', 'quiet-rural,galactic', '-n', '-165',
              '--receiver-nf', '2', '--snr', '3'],
       chart: ['--sweep', '1:500:3000', '-b', '2.5', '--environment', 'quiet-rural,galactic', '-n', '-165',
               '--receiver-nf', '2'], frequencies: 3000},
      {name: 'one frequency, no density, no noise figure, every environment', mode: 'single',
       fields: {frequency: '145', bandwidth: '3', noise: '', nf: ''}, unchecked: [],
       args: ['-f', '145', '-b', '3'], chart: ['-b', '3'], frequencies: 1, marked: ['145 MHz']},
      // The frequency with a unit, marked where the program read it.
      {name: 'one frequency behind both losses, with their temperatures and a degradation limit', mode: 'single', tag: 'losses',
       fields: {frequency: '0.1G', bandwidth: '10k', noise: '-170', nf: '6', 'max-degradation': '1',
                'antenna-loss': '1.5', 'antenna-temperature': '250', 'line-loss': '2', 'line-temperature': '310'},
       unchecked: ['quiet-rural'],
       args: ['-f', '0.1G', '-b', '10k', '--environment', 'business,residential,rural,galactic', '-n', '-170',
              '--receiver-nf', '6', '--max-degradation', '1', '--antenna-loss', '1.5', '--antenna-temperature', '250',
              '--line-loss', '2', '--line-temperature', '310'],
       chart: ['-b', '10k', '--environment', 'business,residential,rural,galactic', '-n', '-170', '--receiver-nf', '6',
               '--antenna-loss', '1.5', '--antenna-temperature', '250', '--line-loss', '2', '--line-temperature', '310'],
       frequencies: 1, marked: ['100 MHz']},
      // The degradation limit alone gives the largest receivers, no receiver figures.
      {name: 'a sweep with a line loss and a degradation limit, no noise figure', mode: 'sweep',
       fields: {from: '10', to: '500', points: '7', bandwidth: '2.7', noise: '', nf: '', 'max-degradation': '0.5',
                'line-loss': '3'}, unchecked: [],
       args: ['--sweep', '10:500:7', '-b', '2.7', '--max-degradation', '0.5', '--line-loss', '3'],
       chart: ['--sweep', '10:500:7', '-b', '2.7'], frequencies: 7},
      // Every crossover is marked on the chart of the default sweep.
      {name: 'crossovers behind an antenna circuit loss', mode: 'crossover', tag: 'crossover',
       fields: {bandwidth: '10', noise: '', nf: '4', 'antenna-loss': '2'}, unchecked: ['residential'],
       args: ['--crossover', '--environment', 'business,rural,quiet-rural,galactic', '--receiver-nf', '4',
              '--antenna-loss', '2', '-b', '10'],
       chart: ['-b', '10', '--environment', 'business,rural,quiet-rural,galactic', '--receiver-nf', '4',
               '--antenna-loss', '2'], frequencies: 1, crossings: 4},
      // A list with a comment, a blank line, spaces and units, read as the
      // program's standard input; more than one page of it.
      {name: 'a list of frequencies with units, a comment and a blank line', mode: 'list', tag: 'list',
       fields: {frequencies: '# the bands\n1.9\n3.6\n5.3\n7100k\n\n  10.1  \n14.2\n18.1\n21.2\n24.9\n28.5\n0.05G\n144\n',
                bandwidth: '2.4', noise: '-160', nf: '10'}, unchecked: [],
       args: ['--frequencies', '-', '-b', '2.4', '-n', '-160', '--receiver-nf', '10'],
       chart: ['--frequencies', '-', '-b', '2.4', '-n', '-160', '--receiver-nf', '10'], frequencies: 12},
    ];
    for (const formCase of formCases) {
      await page.goto(url);
      await fillForm(page, formCase);
      await computeForm(page);
      const result = await page.evaluate(() => window.kelvoFormResult);
      const input = formCase.fields.frequencies;
      const native = {
        table: nativeOutput([...formCase.args, '--format', 'table'], input),
        csv: nativeOutput([...formCase.args, '--format', 'csv'], input),
        json: nativeOutput([...formCase.args, '--format', 'json'], input),
      };
      const chartFile = path.join(os.tmpdir(), `kelvo-web-chart-${process.pid}.svg`);
      nativeOutput(['--plot', chartFile, ...formCase.chart], input);
      const nativeSvg = fs.readFileSync(chartFile, 'utf8');
      fs.unlinkSync(chartFile);
      const fetched = (id) => page.evaluate(async (link) => (await fetch(document.getElementById(link).href)).text(), id);
      const shown = await page.evaluate(readFigures);
      const expected = expectedFigures(native.table, 10);
      const svgShown = await fetched('download-svg');
      const marks = await page.$$eval('#chart svg .marked-frequency', (found) => found.map((mark) => mark.textContent));
      const checks = {
        'table run': result.table === native.table,
        'CSV run and download': result.csv === native.csv && await fetched('download-csv') === native.csv,
        'JSON run and download': result.json === native.json && await fetched('download-json') === native.json,
        'chart run': result.svg === nativeSvg,
        'chart shown and its download': svgShown.includes('class="curve"') &&
            await page.$eval('#chart svg', (svg) => svg.querySelectorAll('path').length > 0),
        'figures shown': JSON.stringify(shown.captions) === JSON.stringify(expected.captions) &&
            JSON.stringify(shown.rows) === JSON.stringify(expected.rows),
        'frequencies counted': formCase.frequencies <= 10 ? shown.pager === null
            : shown.pager.startsWith(`Frequencies 1 to 10 of ${formCase.frequencies};`),
        'frequencies marked': JSON.stringify(marks) === JSON.stringify(expectedMarks(formCase, native.table)) &&
            svgShown.includes('marked-frequency') === (expectedMarks(formCase, native.table).length > 0),
      };
      const wrong = Object.keys(checks).filter((name) => !checks[name]);
      check(`form ${formCase.name}: table figures, CSV, JSON and chart as native`, wrong.length === 0,
            `wrong: ${wrong.join(', ')}\nshown: ${JSON.stringify(shown).slice(0, 2000)}\n` +
            `expected: ${JSON.stringify(expected).slice(0, 2000)}`);
    }

    // A sweep spread over the page's workers, one share each, joined in
    // order: the same bytes, diagnostics and status as the native program,
    // for uneven shares, a share left empty, a list on standard input, a
    // run that fails at its first point and one that does not start. The
    // workers are as many as the machine's processors, here forced.
    for (const workers of [3, 5]) {
      const view = await browser.newPage();
      await view.evaluateOnNewDocument((count) => {
        Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', {get: () => count});
      }, workers);
      await view.goto(url);
      await view.waitForFunction(() => typeof window.kelvoRunSweep === 'function');
      const sweepCases = [
        {args: ['--sweep', '0.3:1000:1001', '-b', '10', '-n', '-170', '--receiver-nf', '6']},
        {args: ['--sweep', '1:30:2', '-b', '3', '--environment', 'rural,galactic']},
        {args: ['--sweep', '30:1:997', '-b', '2.7', '--max-degradation', '0.5', '--line-loss', '3']},
        {args: ['--frequencies', '-', '-b', '2.4', '-n', '-160'], input: '# bands\n1.9\n3.6\n\n7100k\n14.2\n0.05G\n144\n'},
        {args: ['--sweep', '1:100:40', '-b', '6e35', '-n', '-100']},
        {args: ['--sweep', '1:100:1', '-b', '10']},
      ];
      const wrong = [];
      for (const sweepCase of sweepCases) {
        for (const format of ['csv', 'json', 'tsv', 'table']) {
          const args = [...sweepCase.args, '--format', format];
          const input = sweepCase.input || '';
          const native = spawnSync(nativeKelvo, args, {input, maxBuffer: 1 << 28});
          const shown = await view.evaluate((a, i) => window.kelvoRunSweep(a, i), args, input);
          const same = Buffer.compare(Buffer.from(shown.stdout, 'utf8'), native.stdout) === 0 &&
              shown.stderr === native.stderr.toString('utf8') && shown.status === native.status;
          if (!same) wrong.push(`${args.join(' ')}: status ${shown.status} (native ${native.status}), ` +
                                `${Buffer.byteLength(shown.stdout)} bytes (native ${native.stdout.length}), ` +
                                `stderr ${JSON.stringify(shown.stderr)} (native ${JSON.stringify(native.stderr.toString('utf8'))})`);
        }
      }
      // The form's own sweep and its downloads, byte for byte; the page's
      // thread runs while the workers compute (a timer set after the run
      // began fires before its results are shown).
      await fillForm(view, {mode: 'sweep', fields: {from: '0.5', to: '800', points: '20000', bandwidth: '10', noise: '-170', nf: '6'},
                            unchecked: []});
      await view.waitForFunction(() => [...document.querySelectorAll('.field-hint')].every((hint) => hint.textContent !== ''),
                                 {timeout: 20000});
      await view.evaluate(() => {
        window.kelvoFormDone = false;
        window.kelvoTimerFirst = null;
        document.getElementById('compute').click();
        setTimeout(() => { window.kelvoTimerFirst = !window.kelvoFormDone; }, 0);
      });
      await view.waitForFunction(() => window.kelvoFormDone === true, {timeout: 120000});
      const live = await view.evaluate(() => window.kelvoTimerFirst);
      const formArgs = ['--sweep', '0.5:800:20000', '-b', '10', '-n', '-170', '--receiver-nf', '6'];
      const bytes = (id) => view.evaluate(async (link) => Array.from(new Uint8Array(
          await (await fetch(document.getElementById(link).href)).arrayBuffer())), id);
      for (const [format, link] of [['csv', 'download-csv'], ['json', 'download-json']]) {
        const native = execFileSync(nativeKelvo, [...formArgs, '--format', format], {maxBuffer: 1 << 28});
        if (Buffer.compare(Buffer.from(await bytes(link)), native) !== 0) wrong.push(`the form's ${format} download`);
      }
      const shownWorkers = await view.evaluate(() => window.kelvoWorkers);
      await view.close();
      check(`a sweep on ${workers} workers: every format's bytes, diagnostics and status as native; the form's CSV and JSON downloads; the page live`,
            wrong.length === 0 && live === true && shownWorkers === workers,
            `workers ${shownWorkers}, live ${live}\n${wrong.join('\n')}`);
    }

    // The pages of a sweep's figures.
    {
      await page.goto(url);
      await fillForm(page, formCases[0]);
      await computeForm(page);
      await page.click('#page-next');
      const second = await page.evaluate(readFigures);
      const expected = expectedFigures(nativeOutput([...formCases[0].args, '--format', 'table']), 20);
      const secondCaptions = expected.captions.slice(expected.captions.length - second.captions.length);
      check('form figures, next page: frequencies 11 to 20 of 60',
            second.pager.startsWith('Frequencies 11 to 20 of 60;') &&
            JSON.stringify(second.captions) === JSON.stringify(secondCaptions), JSON.stringify(second.pager));
    }

    // The chart as PNG: an image of the chart's size, twice over.
    {
      await page.evaluate(() => {
        window.kelvoClicked = null;
        const click = HTMLAnchorElement.prototype.click;
        HTMLAnchorElement.prototype.click = function () {
          window.kelvoClicked = {name: this.download, href: this.href};
          if (!this.download.endsWith('.png')) click.call(this);
        };
      });
      await page.click('#download-png');
      await page.waitForFunction(() => window.kelvoClicked !== null, {timeout: 20000});
      const png = await page.evaluate(async () => {
        const blob = await (await fetch(window.kelvoClicked.href)).blob();
        const image = await createImageBitmap(blob);
        return {name: window.kelvoClicked.name, type: blob.type, width: image.width, height: image.height};
      });
      check('chart as PNG', png.name === 'kelvo.png' && png.type === 'image/png' && png.width === 2200 && png.height === 1280,
            JSON.stringify(png));
    }

    // Refused entries: the program's own message beside the field it names,
    // no results; a field is checked as it changes. An empty choice of
    // environments is the program's to refuse too.
    const refusals = [
      {name: 'bandwidth 10 kHz (a space before the unit)', field: 'bandwidth', change: {bandwidth: '10 kHz'}, submit: true},
      {name: 'no environment', field: 'env', unchecked: ['business', 'residential', 'rural', 'quiet-rural', 'galactic'],
       submit: true},
      {name: 'S/N 12,5 typed', field: 'snr', typed: {snr: '12,5'}},
      {name: 'sweep points 1 typed', field: 'sweep', mode: 'sweep', typed: {points: '1'}},
      {name: 'S/N without noise figure', field: 'snr', change: {nf: '', snr: '3'}, submit: true},
      {name: 'antenna circuit loss -1 typed', field: 'antenna-loss', typed: {'antenna-loss': '-1'}},
      {name: 'line temperature 300K typed', field: 'line-temperature', typed: {'line-temperature': '300K'}},
      {name: 'degradation limit 0 typed', field: 'max-degradation', typed: {'max-degradation': '0'}},
      {name: 'a line loss without noise figure or degradation limit', field: 'line-loss',
       change: {nf: '', 'line-loss': '2'}, submit: true},
      // Crossovers are a choice of the modes, with no value of their own to mark.
      {name: 'crossovers without noise figure', field: 'crossover', mode: 'crossover', change: {nf: ''}, submit: true,
       noValue: true},
      {name: 'a list line with a space before its unit', field: 'frequencies', mode: 'list',
       change: {frequencies: '100\n50 MHz\n'}, submit: true},
      // A list is checked as it changes by a run that reads it.
      {name: 'a list of blank lines and comments typed', field: 'frequencies', mode: 'list',
       typed: {frequencies: '\n# none yet\n\n'}, native: ['--frequencies', '-', '--format', 'csv', '-b', '1']},
    ];
    for (const refusal of refusals) {
      await page.goto(url);
      if (refusal.mode) await page.click(`input[name=mode][value=${refusal.mode}]`);
      for (const [field, value] of Object.entries(refusal.change || {})) {
        await page.$eval(`#run-form [name=${field}]`, (input, text) => { input.value = text; }, value);
      }
      for (const environment of refusal.unchecked || []) await page.click(`input[name=env][value=${environment}]`);
      let args;
      let input = (refusal.change || {}).frequencies;
      if (refusal.submit) {
        await computeForm(page);
        args = (await page.evaluate(() => window.kelvoFormResult.args)).concat(['--format', 'table']);
      } else {
        const [field, value] = Object.entries(refusal.typed)[0];
        await page.$eval(`#run-form [name=${field}]`, (entry) => { entry.focus(); entry.select(); });
        await page.type(`#run-form [name=${field}]`, value);
        await page.keyboard.press('Tab');
        await page.waitForFunction((id) => document.getElementById(id).textContent !== '', {timeout: 20000},
                                   `${refusal.field}-message`);
        const option = await page.$eval(`#${refusal.field}-field`, (box) => box.dataset.option);
        const given = refusal.field === 'sweep' ? '0.3:1000:1' : value;
        args = refusal.native || [`${option}=${given}`, '--help'];
        if (refusal.native) input = value;
      }
      const shown = await page.evaluate((id) => {
        const entry = document.querySelector(`#${id}-field input:not([type=file]), #${id}-field textarea`);
        return {
          message: document.getElementById(`${id}-message`).textContent,
          invalid: entry ? entry.getAttribute('aria-invalid') : null,
          results: !document.getElementById('results').hidden,
        };
      }, refusal.field);
      let nativeError = '';
      try {
        nativeOutput(args, input);
      } catch (failure) {
        nativeError = String(failure.stderr).trim();
      }
      check(`form refuses ${refusal.name}: the native message beside the field`,
            nativeError !== '' && shown.message === nativeError && shown.invalid === (refusal.noValue ? null : 'true') &&
            !shown.results, JSON.stringify({shown, nativeError, args}));
    }

    // A file chosen with the picker is read into the list, and checked there
    // as the command line reads it (a text area keeps its lines with LF; the
    // program reads CR LF lines alike).
    {
      const listFile = path.join(os.tmpdir(), `kelvo-web-list-${process.pid}.txt`);
      const text = '144\r\n432 M\r\n1296\r\n';
      fs.writeFileSync(listFile, text);
      await page.goto(url);
      await page.click('input[name=mode][value=list]');
      await (await page.$('#frequencies-file')).uploadFile(listFile);
      await page.waitForFunction(() => document.getElementById('frequencies-message').textContent !== '', {timeout: 20000});
      fs.unlinkSync(listFile);
      const shown = await page.evaluate(() => ({list: document.querySelector('#run-form textarea[name=frequencies]').value,
                                                message: document.getElementById('frequencies-message').textContent}));
      let nativeError = '';
      try {
        nativeOutput(['--frequencies', '-', '--format', 'csv', '-b', '1'], text);
      } catch (failure) {
        nativeError = String(failure.stderr).trim();
      }
      check('a file picked is read into the list and checked: the native message beside it',
            shown.list === text.replace(/\r\n/g, '\n') && nativeError !== '' && shown.message === nativeError, JSON.stringify({shown, nativeError}));
    }

    // The address holds the form: opened in a new page it gives the same
    // figures, and back and forward move between two runs.
    {
      await page.goto(url);
      await fillForm(page, formCases[1]);
      await computeForm(page);
      const first = {address: page.url(), figures: await page.$eval('#figures', (f) => f.textContent)};
      const other = await browser.newPage();
      await other.goto(first.address);
      await other.waitForFunction(() => window.kelvoFormDone === true, {timeout: 60000});
      const reopened = await other.$eval('#figures', (f) => f.textContent);
      const reopenedForm = await other.evaluate(() => [...document.querySelectorAll('#run-form input')]
          .map((input) => `${input.name}=${input.type === 'checkbox' || input.type === 'radio' ? input.checked : input.value}`));
      const firstForm = await page.evaluate(() => [...document.querySelectorAll('#run-form input')]
          .map((input) => `${input.name}=${input.type === 'checkbox' || input.type === 'radio' ? input.checked : input.value}`));
      await other.close();
      await page.$eval('input[name=bandwidth]', (input) => { input.value = '30'; });
      await computeForm(page);
      const second = page.url();
      await page.evaluate(() => { window.kelvoFormDone = false; });
      await page.goBack();
      await page.waitForFunction(() => window.kelvoFormDone === true, {timeout: 60000});
      const back = {address: page.url(), figures: await page.$eval('#figures', (f) => f.textContent),
                    bandwidth: await page.$eval('input[name=bandwidth]', (input) => input.value)};
      await page.evaluate(() => { window.kelvoFormDone = false; });
      await page.goForward();
      await page.waitForFunction(() => window.kelvoFormDone === true, {timeout: 60000});
      const forward = await page.$eval('input[name=bandwidth]', (input) => input.value);
      check('the address: a new page opens with the same form and figures; back and forward',
            first.address.includes('?') && reopened === first.figures && JSON.stringify(reopenedForm) === JSON.stringify(firstForm) &&
            second !== first.address && back.address === first.address && back.figures === first.figures &&
            back.bandwidth === '2.5' && forward === '30',
            JSON.stringify({first: first.address, second, back: back.address, bandwidth: back.bandwidth, forward,
                            sameFigures: reopened === first.figures, sameForm: JSON.stringify(reopenedForm) === JSON.stringify(firstForm)}));
    }

    // The address carries the losses, the degradation limit, the crossovers
    // and the list as well: opened in a new page it gives the same run.
    for (const formCase of formCases.filter((c) => c.tag)) {
      await page.goto(url);
      await fillForm(page, formCase);
      await computeForm(page);
      const formValues = () => [...document.querySelectorAll('#run-form input:not([type=file]), #run-form textarea')]
          .map((entry) => `${entry.name}=${entry.type === 'checkbox' || entry.type === 'radio' ? entry.checked : entry.value}`);
      const first = {address: page.url(), figures: await page.$eval('#figures', (f) => f.textContent),
                     form: await page.evaluate(formValues), run: await page.evaluate(() => window.kelvoFormResult)};
      const other = await browser.newPage();
      await other.goto(first.address);
      await other.waitForFunction(() => window.kelvoFormDone === true, {timeout: 60000});
      const reopened = {figures: await other.$eval('#figures', (f) => f.textContent), form: await other.evaluate(formValues),
                        run: await other.evaluate(() => window.kelvoFormResult)};
      await other.close();
      check(`the address of ${formCase.tag}: a new page opens with the same form, run and figures`,
            first.address.includes(`mode=${formCase.mode}`) && reopened.figures === first.figures &&
            JSON.stringify(reopened.form) === JSON.stringify(first.form) &&
            JSON.stringify(reopened.run.args) === JSON.stringify(first.run.args) && reopened.run.input === first.run.input &&
            reopened.run.csv === first.run.csv,
            JSON.stringify({address: first.address, first: first.form, reopened: reopened.form}));
    }

    // Every option of the command line is in the form but those the page
    // gives in its own way (the format: the figures and the downloads; the
    // chart: drawn for every run) and those that run nothing.
    {
      await page.goto(url);
      // The hints come from a run of --help once the page has started.
      await page.waitForFunction(() => [...document.querySelectorAll('.field-hint')].some((hint) => hint.textContent !== ''),
                                 {timeout: 20000}).catch(() => {});
      const formOptions = await page.evaluate(() => window.kelvoFormOptions);
      const helpOptions = [...nativeOutput(['--help']).matchAll(/^ {2}(?:-\w, | {4})--([\w-]+)/gm)].map((m) => `--${m[1]}`);
      const notInForm = ['--format', '--plot', '--help', '--version'];
      const missing = helpOptions.filter((option) => !notInForm.includes(option) && !formOptions.includes(option));
      const hints = await page.$$eval('.field-hint', (found) => found.map((hint) => hint.textContent));
      check('the form has every option of --help, each with its help text', missing.length === 0 &&
            hints.length === formOptions.length && hints.every((hint) => hint !== ''),
            `missing: ${missing.join(' ')}; hints: ${JSON.stringify(hints)}`);
    }

    // Tab leaves the terminal, forwards and backwards, and types nothing.
    {
      await page.goto(url);
      await page.waitForFunction(() => window.kelvoReady === true, {timeout: 20000});
      const ways = {};
      for (const key of ['Tab', 'Shift+Tab']) {
        await page.focus('#terminal textarea');
        const before = await page.evaluate(() => window.kelvoWritten().length);
        if (key === 'Tab') {
          await page.keyboard.press('Tab');
        } else {
          await page.keyboard.down('Shift');
          await page.keyboard.press('Tab');
          await page.keyboard.up('Shift');
        }
        await new Promise((resolve) => setTimeout(resolve, 200));
        ways[key] = await page.evaluate((count) => ({
          left: !document.getElementById('terminal').contains(document.activeElement),
          typed: window.kelvoWritten().length !== count,
        }), before);
      }
      const said = await page.$eval('#terminal-keys', (hint) => hint.textContent);
      check('Tab and Shift+Tab leave the terminal, as the page says, typing nothing',
            Object.values(ways).every((way) => way.left && !way.typed) && /Tab.*leaves the terminal/.test(said),
            JSON.stringify(ways));
    }

    // The worked example: the live region holds its lines; a positive
    // density gives the program's warning beside the terminal.
    const dialogueRuns = [
      {name: 'worked example', keys: ['1', '0', '0', 'Enter', '1', '0', 'Enter', '-', '1', '7', '0', 'Enter']},
      {name: 'positive density', keys: ['1', '0', '0', 'Enter', '1', '0', 'Enter', '1', '7', '0', 'Enter']},
    ];
    for (const run of dialogueRuns) {
      await typeCase(page, url, run.keys);
      const shown = await page.evaluate(() => {
        const buffer = window.kelvoTerminal.buffer.active;
        const lines = [];
        for (let i = 0; i < buffer.length; ++i) lines.push(buffer.getLine(i).translateToString(true));
        return {
          lines: lines.filter((line) => line.trim() !== ''),
          mirrored: [...document.querySelectorAll('#dialogue-mirror p')].map((p) => p.textContent),
          live: document.getElementById('dialogue-mirror').getAttribute('role'),
          messages: [...document.querySelectorAll('#dialogue-messages p')].map((p) => p.textContent),
        };
      });
      const input = run.keys.map((key) => (key === 'Enter' ? '\n' : key)).join('');
      // The native program's standard error, read apart from its output.
      const nativeErrors = String(execFileSync('sh', ['-c', '"$0" 2>&1 >/dev/null', nativeKelvo], {input}));
      const expectedMessages = nativeErrors.split('\n').filter((line) => line !== '');
      check(`dialogue ${run.name}: the live region holds its lines, the program's warnings beside it`,
            shown.live === 'log' && JSON.stringify(shown.mirrored) === JSON.stringify(shown.lines) &&
            shown.lines.some((line) => line.startsWith('FA =')) &&
            JSON.stringify(shown.messages) === JSON.stringify(expectedMessages) &&
            (run.name !== 'positive density' || expectedMessages.length === 1),
            JSON.stringify({shown, expectedMessages}));
    }

    // The layouts, their pictures and the audit, at a phone's width and a
    // wide screen's: side by side from 1200 px, no horizontal scroll, no
    // axe-core violation with the dialogue run and a sweep shown.
    for (const [width, height] of [[390, 844], [1280, 900]]) {
      const view = await browser.newPage();
      view.on('pageerror', (error) => pageErrors.push(String(error)));
      await view.setViewport({width, height});
      await view.goto(url);
      await view.waitForFunction(() => window.kelvoReady === true, {timeout: 20000});
      await view.screenshot({path: path.join(screenshotDir, `${width}-first.png`)});
      await view.focus('#terminal textarea');
      for (const key of dialogueRuns[0].keys) {
        await pressKey(view, key);
        await view.waitForFunction(() => window.kelvoIdle === true, {timeout: 20000});
      }
      await view.screenshot({path: path.join(screenshotDir, `${width}-worked-example.png`)});
      await fillForm(view, formCases[0]);
      await (await view.$('#scripted')).screenshot({path: path.join(screenshotDir, `${width}-form-sweep.png`)});
      await computeForm(view);
      await (await view.$('#chart-figure')).screenshot({path: path.join(screenshotDir, `${width}-chart.png`)});
      await (await view.$('#figures')).screenshot({path: path.join(screenshotDir, `${width}-table.png`)});
      await view.screenshot({path: path.join(screenshotDir, `${width}-page.png`), fullPage: true});
      const layout = await view.evaluate(() => {
        const dialogue = document.getElementById('dialogue').getBoundingClientRect();
        const form = document.getElementById('scripted').getBoundingClientRect();
        return {scrollWidth: document.documentElement.scrollWidth, width: window.innerWidth,
                sideBySide: form.left >= dialogue.right && form.top < dialogue.bottom};
      });
      await view.addScriptTag({path: require.resolve('axe-core/axe.min.js')});
      const audit = await view.evaluate(async () => {
        const found = await window.axe.run(document, {resultTypes: ['violations']});
        return found.violations.map((v) => `${v.id}: ${v.nodes.map((node) => node.target.join(' ')).join(', ')}`);
      });
      check(`at ${width} px: ${width >= 1200 ? 'side by side' : 'stacked'}, no horizontal scroll, axe-core finds nothing`,
            layout.scrollWidth <= layout.width && layout.sideBySide === (width >= 1200) && audit.length === 0,
            JSON.stringify({layout, audit}));
      // The form with the losses, the crossovers and the list, and their results.
      for (const formCase of formCases.filter((c) => c.tag)) {
        await view.goto(url);
        await view.waitForFunction(() => window.kelvoReady === true, {timeout: 20000});
        await fillForm(view, formCase);
        await (await view.$('#scripted')).screenshot({path: path.join(screenshotDir, `${width}-form-${formCase.tag}.png`)});
        await computeForm(view);
        await (await view.$('#results')).screenshot({path: path.join(screenshotDir, `${width}-results-${formCase.tag}.png`)});
        const scroll = await view.evaluate(() => ({scrollWidth: document.documentElement.scrollWidth, width: window.innerWidth}));
        await view.addScriptTag({path: require.resolve('axe-core/axe.min.js')});
        const found = await view.evaluate(async () => {
          const result = await window.axe.run(document, {resultTypes: ['violations']});
          return result.violations.map((v) => `${v.id}: ${v.nodes.map((node) => node.target.join(' ')).join(', ')}`);
        });
        check(`at ${width} px with ${formCase.tag}: no horizontal scroll, axe-core finds nothing`,
              scroll.scrollWidth <= scroll.width && found.length === 0, JSON.stringify({scroll, found}));
      }
      await view.close();
    }
    check('no script errors on the page', pageErrors.length === 0, pageErrors.join('\n'));
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

main().catch((error) => {
  console.error(`page_check: ${error.stack || error}`);
  process.exitCode = 1;
});
