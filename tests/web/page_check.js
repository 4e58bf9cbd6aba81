// The page in headless chromium against the native program. Each dialogue
// case (the fixtures, and the keys only a terminal has) is typed into the page's terminal widget key by key, each key once
// the run waits for one with nothing typed ahead; the same keys go to the
// native program on an 80x25 pseudo-terminal (native_screen.py). The bytes
// the page's run wrote must equal the native run's, and the widget's 25 rows
// and cursor must equal those of a fresh widget fed the native bytes. The
// form's CSV and chart must equal the native program's for the same entries.
//
// Usage: node page_check.js PAGE_DIR NATIVE_KELVO FIXTURES_DIR SCREENSHOT.png
// (puppeteer-core found through NODE_PATH; chromium at $CHROMIUM or
// /usr/bin/chromium). Prints one line per case and "N passed, N failed".
'use strict';

const {execFileSync} = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [pageDir, nativeKelvo, fixturesDir, screenshotFile] = process.argv.slice(2);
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

function nativeOutput(args) {
  return execFileSync(nativeKelvo, args, {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 28});
}

const statusText = (status) => (status === 0 ? 'The run has ended.'
    : status === 130 ? 'The run was stopped (Ctrl+C).' : `The run has ended with status ${status}.`);

async function main() {
  const server = await serve(path.resolve(pageDir));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu'],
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
    // environments left checked.
    const formCases = [
      {name: 'sweep with density and noise figure, without rural', mode: 'sweep',
       fields: {from: '0.3', to: '1000', points: '60', bandwidth: '10', noise: '-170', nf: '6'}, unchecked: ['rural'],
       csv: ['--sweep', '0.3:1000:60', '-b', '10', '--environment', 'business,residential,quiet-rural,galactic',
             '-n', '-170', '--receiver-nf', '6', '--format', 'csv'],
       chart: ['--sweep', '0.3:1000:60', '-b', '10', '--environment', 'business,residential,quiet-rural,galactic',
               '-n', '-170', '--receiver-nf', '6']},
      // More points than one chunk of the sweep, and than the table shows.
      {name: 'sweep of 3000 points, quiet rural and galactic', mode: 'sweep',
       fields: {from: '1', to: '500', points: '3000', bandwidth: '2.5', noise: '-165', nf: ''},
       unchecked: ['business', 'residential', 'rural'],
       csv: ['--sweep', '1:500:3000', '-b', '2.5', '--environment', 'quiet-rural,galactic', '-n', '-165',
             '--format', 'csv'],
       chart: ['--sweep', '1:500:3000', '-b', '2.5', '--environment', 'quiet-rural,galactic', '-n', '-165']},
      {name: 'one frequency, no density, no noise figure, every environment', mode: 'single',
       fields: {frequency: '145', bandwidth: '3', noise: '', nf: ''}, unchecked: [],
       csv: ['-f', '145', '-b', '3', '--format', 'csv'], chart: ['-b', '3']},
    ];
    for (const formCase of formCases) {
      await page.goto(url);
      await page.click(`input[name=mode][value=${formCase.mode}]`);
      for (const [field, value] of Object.entries(formCase.fields)) {
        await page.$eval(`input[name=${field}]`, (input, text) => { input.value = text; }, value);
      }
      for (const environment of formCase.unchecked) await page.click(`input[name=env][value=${environment}]`);
      await page.click('#compute');
      await page.waitForFunction(() => window.kelvoFormDone === true, {timeout: 60000});
      const result = await page.evaluate(() => window.kelvoFormResult);
      const nativeCsv = nativeOutput(formCase.csv);
      const chartFile = path.join(os.tmpdir(), `kelvo-web-chart-${process.pid}.svg`);
      nativeOutput(['--plot', chartFile, ...formCase.chart]);
      const nativeSvg = fs.readFileSync(chartFile, 'utf8');
      fs.unlinkSync(chartFile);
      const table = await page.evaluate(() => [...document.querySelectorAll('#table tr')]
          .map((tr) => [...tr.cells].map((cell) => cell.textContent)));
      const downloaded = await page.evaluate(async () => (await fetch(document.getElementById('download').href)).text());
      const csvRows = nativeCsv.split('\r\n').filter((line) => line !== '').map((line) => line.split(','));
      const expectedTable = csvRows.slice(0, 1001);  // the first 1000
      const chartShown = await page.$eval('#chart svg', (svg) => svg.querySelectorAll('polyline, path').length);
      check(`form ${formCase.name}: CSV, download, table and chart as native`,
            result.csv === nativeCsv && downloaded === nativeCsv && result.svg === nativeSvg &&
            JSON.stringify(table) === JSON.stringify(expectedTable) && chartShown > 0,
            `csv equal ${result.csv === nativeCsv}, download equal ${downloaded === nativeCsv}, ` +
            `svg equal ${result.svg === nativeSvg}, table equal ` +
            `${JSON.stringify(table) === JSON.stringify(expectedTable)}, chart elements ${chartShown}`);
    }

    // No environment checked: the form says so and runs nothing.
    await page.goto(url);
    for (const box of await page.$$('input[name=env]')) await box.click();
    await page.click('#compute');
    const unchosen = await page.evaluate(() => ({
      error: document.getElementById('form-error').textContent,
      rows: document.querySelectorAll('#table tr').length,
    }));
    check('form with no environment: says so, no table',
          unchosen.error === 'Choose at least one environment.' && unchosen.rows === 0, JSON.stringify(unchosen));

    // A refused entry shows the native program's diagnostic and no table.
    await page.goto(url);
    await page.$eval('input[name=bandwidth]', (input) => { input.value = '10k'; });
    await page.click('#compute');
    await page.waitForFunction(() => window.kelvoFormDone === true, {timeout: 60000});
    const refused = await page.evaluate(() => ({
      error: document.getElementById('form-error').textContent,
      rows: document.querySelectorAll('#table tr').length,
      download: !document.getElementById('download').hidden,
    }));
    let nativeError = '';
    try {
      nativeOutput(['-f', '100', '-b', '10k', '-n', '-170', '--receiver-nf', '6', '--format', 'csv']);
    } catch (failure) {
      nativeError = String(failure.stderr);
    }
    check('form with a refused bandwidth: the native diagnostic, no table, no download',
          nativeError !== '' && refused.error.includes(nativeError.trim()) && refused.rows === 0 && !refused.download,
          JSON.stringify({refused, nativeError}));

    // The picture to look at: the worked example beside a computed sweep.
    await page.goto(url);
    await page.waitForFunction(() => window.kelvoReady === true, {timeout: 20000});
    await page.click('input[name=mode][value=sweep]');
    await page.click('#compute');
    await page.waitForFunction(() => window.kelvoFormDone === true, {timeout: 60000});
    await page.focus('#terminal textarea');
    for (const key of ['1', '0', '0', 'Enter', '1', '0', 'Enter', '-', '1', '7', '0', 'Enter']) {
      await pressKey(page, key);
      await page.waitForFunction(() => window.kelvoIdle === true, {timeout: 20000});
    }
    await page.screenshot({path: screenshotFile, fullPage: true});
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
