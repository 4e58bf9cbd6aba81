// The page's sweep against the native program, side by side in one run:
// a POINTS-point CSV sweep computed by the page's workers in headless
// chromium (the page as a visitor has it: each share a fresh instance of
// the module, the shares' text joined on the page's thread), with the
// machine's processors forced to each count given, and by the native
// program pinned to one core. Wall time from the run's start to its whole
// text, ROUNDS rounds taken in turn, medians and the median of the rounds'
// ratios to the native program. The page's bytes are checked against the
// native program's first.
//
// Usage: node page_sweep.js PAGE_DIR NATIVE_KELVO CORE POINTS ROUNDS WORKERS...
// (puppeteer-core through NODE_PATH; chromium at $CHROMIUM or /usr/bin/chromium)
'use strict';

const {execFileSync, spawnSync} = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [pageDir, nativeKelvo, core, points, rounds, ...workerCounts] = process.argv.slice(2);
const args = ['--sweep', `0.3:1000:${points}`, '-b', '10', '--format', 'csv'];
const types = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm'};

function serve(root) {
  const server = http.createServer((request, response) => {
    const file = path.join(root, decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/\/$/, '/index.html'));
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function nativeMs() {
  const out = fs.openSync('/dev/null', 'w');
  const start = process.hrtime.bigint();
  const run = spawnSync('taskset', ['-c', core, nativeKelvo, ...args], {stdio: ['ignore', out, 'inherit']});
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  fs.closeSync(out);
  if (run.status !== 0) throw new Error(`the native run ended with status ${run.status}`);
  return ms;
}

const pageRun = (page) => page.evaluate(async (a) => {
  const start = performance.now();
  const result = await window.kelvoRunSweep(a);
  return {ms: performance.now() - start, status: result.status, stdout: result.stdout};
}, args);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

async function main() {
  const server = await serve(path.resolve(pageDir));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []), '--disable-gpu'],
  });
  try {
    const expected = execFileSync(nativeKelvo, args, {maxBuffer: 1 << 30});
    const pages = [];
    for (const count of workerCounts) {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument((n) => {
        Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', {get: () => n});
      }, Number(count));
      await page.goto(url);
      await page.waitForFunction(() => typeof window.kelvoRunSweep === 'function');
      const first = await pageRun(page);
      if (first.status !== 0 || Buffer.compare(Buffer.from(first.stdout, 'utf8'), expected) !== 0) {
        throw new Error(`the page on ${count} workers wrote other bytes than the native program`);
      }
      pages.push({count, page, ms: [], ratios: []});
    }
    const native = [];
    for (let round = 0; round < Number(rounds); ++round) {
      const nativeTime = nativeMs();
      native.push(nativeTime);
      for (const entry of pages) {
        const {ms} = await pageRun(entry.page);
        entry.ms.push(ms);
        entry.ratios.push(ms / nativeTime);
      }
    }
    console.log(`${points}-point CSV sweep (${expected.length} bytes, the same from every run), ${rounds} rounds, medians:`);
    console.log(`  native ${path.basename(nativeKelvo)} on core ${core}: ${median(native).toFixed(1)} ms`);
    for (const entry of pages) {
      console.log(`  page, ${entry.count} worker${entry.count === '1' ? '' : 's'}: ${median(entry.ms).toFixed(1)} ms, ` +
                  `${median(entry.ratios).toFixed(2)}x the native program`);
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
