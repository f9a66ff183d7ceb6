// End-to-end test of the browser program: serves the page on 127.0.0.1 on a
// free port, drives headless Chromium through puppeteer-core as a user would,
// and compares what the page shows and writes with the headless platform's
// reference (web_reference). Everything it starts it stops by process id.
// Usage: node web_e2e.mjs SITE_FOLDER REFERENCE_FOLDER WEB_REFERENCE SCREENSHOT.png VELLOMAR_BATCH
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [site, reference, makeReference, screenshotPath, batch] = process.argv.slice(2);
const width = 472;
const height = 446;
// The centre of cell (3, 5) of the 20 x 20 grid, from the top left; web_reference gets the same point.
const click = { x: 96, y: 313 };
// The dialog's buttons and fields in its template order, which is its Tab order.
const dialogTabOrder = ['1000', '1001', '1002', '1004', '1005', '1007', '1008', '1009', '1010', '1011', '1012',
  '1014', '1016', '1018', '1020', '1022', '1024', '1023'];

const started = [];
let failures = 0;
let passes = 0;

function check(ok, what) {
  if (ok) {
    passes++;
    console.log(`ok: ${what}`);
  } else {
    failures++;
    console.log(`FAIL: ${what}`);
  }
}

function stopAll() {
  for (const child of started.reverse()) {
    if (child.exitCode === null && child.signalCode === null) {
      try { process.kill(child.pid, 'SIGKILL'); } catch { /* gone already */ }
    }
  }
}

// The whole test is bounded; past this everything started is stopped.
const deadline = setTimeout(() => {
  console.log('FAIL: the test ran out of time');
  stopAll();
  process.exit(1);
}, 240000);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(what, seconds, probe) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// python3's web server on a port the system picks, as a user's server would serve the folder.
async function startServer() {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  started.push(server);
  let output = '';
  server.stdout.on('data', (chunk) => { output += chunk; });
  const port = await waitFor('the web server', 20, async () => {
    const found = /port (\d+)/.exec(output);
    return found ? Number(found[1]) : 0;
  });
  return port;
}

async function canvasPixels(page) {
  const encoded = await page.evaluate(() => {
    const source = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = source.width;
    copy.height = source.height;
    const context = copy.getContext('2d');
    context.drawImage(source, 0, 0);
    const rgba = context.getImageData(0, 0, copy.width, copy.height).data;
    let binary = '';
    for (let k = 0; k < rgba.length; k += 4) binary += String.fromCharCode(rgba[k], rgba[k + 1], rgba[k + 2]);
    return btoa(binary);
  });
  return Buffer.from(encoded, 'base64');
}

// Waits until the canvas shows the reference picture, for at most a few frames' worth of seconds.
async function checkPicture(page, name, what) {
  const expected = fs.readFileSync(path.join(reference, name));
  let actual = null;
  try {
    await waitFor(what, 5, async () => {
      actual = await canvasPixels(page);
      return actual.equals(expected);
    });
    check(true, what);
  } catch {
    let differing = 0;
    let first = null;
    for (let k = 0; k < expected.length; k += 3) {
      if (actual[k] !== expected[k] || actual[k + 1] !== expected[k + 1] || actual[k + 2] !== expected[k + 2]) {
        differing++;
        if (!first) first = `(${(k / 3) % width}, ${Math.floor(k / 3 / width)})`;
      }
    }
    check(false, `${what}: ${differing} pixels differ from the headless platform's, the first at ${first}`);
  }
}

const fieldText = (page, id) => page.$eval(`[id="${id}"]`, (element) => element.value);

async function typeInto(page, id, text) {
  await page.click(`[id="${id}"]`, { clickCount: 3 });
  await page.keyboard.type(text);
}

async function main() {
  execFileSync(makeReference, [reference, String(click.x), String(click.y)]);
  const port = await startServer();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vellomar-chromium-'));
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'vellomar-downloads-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    userDataDir: profile,
    defaultViewport: { width: 760, height: 560 },
    // WebGL through SwiftShader: a machine without a GPU still draws the canvas.
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run'],
  });
  started.push(browser.process());
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

    // Counts what the page asks the browser to call back: animation frames,
    // timeouts and messages (emscripten's immediate turns).
    await page.evaluateOnNewDocument(() => {
      window.callbacksAsked = 0;
      for (const name of ['requestAnimationFrame', 'setTimeout', 'postMessage']) {
        const original = window[name];
        window[name] = function(...args) {
          window.callbacksAsked++;
          return original.apply(this, args);
        };
      }
    });
    await page.goto(`http://127.0.0.1:${port}/`);
    await waitFor('the program to start', 30, () => page.evaluate(() => !!window.Module && Module.calledRun));

    // The panel: every item of the dialog, its text, and Tab going through them in the dialog's order.
    const items = await page.$$eval('#dialog > *', (elements) =>
      elements.map((e) => ({ id: e.id, tag: e.tagName, text: e.tagName === 'INPUT' ? e.value : e.textContent })));
    const tabOrder = [];
    await page.focus('[id="1000"]');
    for (let k = 0; k < dialogTabOrder.length; k++) {
      tabOrder.push(await page.evaluate(() => document.activeElement.id));
      await page.keyboard.press('Tab');
    }
    check(JSON.stringify(tabOrder) === JSON.stringify(dialogTabOrder),
      `Tab goes through the dialog's items in its order (${tabOrder.join(' ')})`);
    const texts = Object.fromEntries(items.filter((item) => item.id).map((item) => [item.id, item.text]));
    check(texts['1000'] === 'Start' && texts['1001'] === 'Stop' && texts['1018'] === 'Otworz' &&
      texts['1005'] === 'Zapisz' && texts['1009'] === '20' && texts['1010'] === '20' && texts['1007'] === '0.50' &&
      texts['1011'] === '1.00' && texts['1008'] === '<null>' && texts['1012'] === '0',
      'the dialog opens with its texts and values');
    check(items.some((item) => item.text === 'P(przekonania):') && items.some((item) => item.text === 'Tempo animacji'),
      'labels and group boxes carry the dialog\'s texts');

    await checkPicture(page, 'start.rgb', 'the 20 x 20 blue grid at start-up');
    await checkRests(page, 'at start-up');
    const offset = await canvasOffset(page);
    await page.mouse.click(offset.x + click.x, offset.y + click.y);
    await checkPicture(page, 'click.rgb', 'a click turns exactly the cell under it red');

    // By keyboard, as in the dialog: Tab into H selects its text, Space presses a focused button.
    await typeInto(page, 1009, '30');
    await page.keyboard.press('Tab');
    await page.keyboard.type('10');
    await page.focus('[id="1004"]');
    await page.keyboard.press('Space');
    await checkPicture(page, 'random.rgb', 'W = 30, H = 10 and Random give the headless platform\'s fill');
    await page.screenshot({ path: screenshotPath });

    await page.click('[id="1005"]');
    const saved = path.join(downloads, 'siec.spn');
    const savedReference = fs.readFileSync(path.join(reference, 'saved.spn'));
    // Until the download is complete the file is missing or short.
    const downloaded = await waitFor('the download of Zapisz', 10,
      async () => fs.existsSync(saved) && fs.readFileSync(saved).equals(savedReference)).catch(() => false);
    check(downloaded, 'Zapisz downloads the bytes the desktop program writes');
    check((await fieldText(page, 1008)).endsWith('siec.spn'), 'Zapisz shows the name in the file field');

    // Steps per frame: a refused value refuses the whole Start.
    await typeInto(page, 1020, '0');
    await page.click('[id="1000"]');
    const refusedSteps = await messageBox(page);
    check(refusedSteps.caption === 'Parametry' && refusedSteps.text === 'Nieprawidlowa liczba krokow',
      `a refused number of steps per frame shows its message (${refusedSteps.caption}: ${refusedSteps.text})`);
    await sleep(300);
    check((await fieldText(page, 1012)) === '0', 'the refused Start took no step');

    await typeInto(page, 1020, '1000');
    await page.click('[id="1000"]');
    const counts = [0];
    for (let k = 0; k < 3; k++) {
      counts.push(await waitFor('the step count to grow', 10, async () => {
        const count = Number(await fieldText(page, 1012));
        return count > counts[counts.length - 1] ? count : 0;
      }));
    }
    counts.shift();
    check(counts[0] >= 1000, `Start with 1000 steps per frame grows the count a thousand at a time (${counts.join(', ')})`);
    const rate = await waitFor('the steps per second', 10, async () => {
      const text = await fieldText(page, 1021);
      return /^[0-9]+\/s$/.test(text) ? text : '';
    }).catch(async () => fieldText(page, 1021));
    check(/^[0-9]+\/s$/.test(rate), `the steps per second show while running (${rate})`);
    // Stop empties the steps per second: from then on the count must stay.
    await page.click('[id="1001"]');
    await waitFor('Stop to empty the steps per second', 10, async () => (await fieldText(page, 1021)) === '')
      .catch(() => {});
    const stopped = await fieldText(page, 1012);
    await sleep(500);
    check(stopped === await fieldText(page, 1012), `Stop freezes the count at ${stopped}`);
    check((await fieldText(page, 1021)) === '0/s', 'the steps per second show 0/s after Stop');
    await checkRests(page, 'after Stop');
    // Stop may end a frame where it is: the lattice is the one after exactly the steps counted.
    execFileSync(makeReference, [reference, String(click.x), String(click.y), stopped]);
    await checkPicture(page, 'steps.rgb', `the lattice after ${stopped} steps is the headless platform's`);

    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), page.click('[id="1018"]')]);
    await chooser.accept([path.join(reference, 'prepared.spn')]);
    await waitFor('Otworz to read the file', 10, async () => (await fieldText(page, 1009)) === '7');
    check((await fieldText(page, 1010)) === '4' && (await fieldText(page, 1008)).endsWith('prepared.spn'),
      'Otworz reads the chosen file and shows its size and name');
    await checkPicture(page, 'opened.rgb', 'the opened lattice as the headless platform shows it');

    await typeInto(page, 1009, '0');
    await page.click('[id="1004"]');
    const refused = await messageBox(page);
    check(refused.caption === 'Parametry' && refused.text === 'Nieprawidlowy rozmiar sieci' && refused.buttons === 1,
      `a refused size shows its message under the caption (${refused.caption}: ${refused.text})`);
    await checkPicture(page, 'opened.rgb', 'the refused size changed nothing');

    const badFile = path.join(downloads, 'zla.spn');
    fs.writeFileSync(badFile, 'W = 0, H = 5\r\n');
    const [badChooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), page.click('[id="1018"]')]);
    await badChooser.accept([badFile]);
    const badSize = await messageBox(page);
    check(badSize.caption.endsWith('zla.spn') && badSize.text === 'Nieprawidlowy rozmiar sieci',
      `a file with a refused size shows its message under the file's name (${badSize.caption}: ${badSize.text})`);
    await checkPicture(page, 'opened.rgb', 'the refused file changed nothing');
    // One step a frame on 400 x 400: the pace, for the record (the desktop
    // program's is measured beside it with bench/desktop_rest.sh).
    await typeInto(page, 1009, '400');
    await typeInto(page, 1010, '400');
    await page.click('[id="1004"]');
    await typeInto(page, 1020, '1');
    await page.click('[id="1000"]');
    await waitFor('the steps per second', 10, async () => (await fieldText(page, 1021)) !== '0/s');
    await sleep(1100);
    const pace = await fieldText(page, 1021);
    check(/^[0-9]+\/s$/.test(pace), `one step a frame on 400 x 400 runs at ${pace}`);
    console.log(`measured: one step a frame on 400 x 400: ${pace}`);
    await page.click('[id="1001"]');

    // A 4096 x 4096 lattice saved and opened again; the longest stall of the
    // page in each, for the record.
    await page.evaluate(() => {
      window.longestTask = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.longestTask = Math.max(window.longestTask, entry.duration);
      }).observe({ entryTypes: ['longtask'] });
    });
    await typeInto(page, 1009, '4096');
    await typeInto(page, 1010, '4096');
    await randomAndWait(page, '4096 x 4096');
    fs.rmSync(saved);
    await page.evaluate(() => { window.longestTask = 0; });
    await page.click('[id="1005"]');
    const bigSize = 'W = 4096, H = 4096\r\n'.length + 4096 * (4096 * 2 + 2);
    await waitFor('the download of the big lattice', 30,
      async () => fs.existsSync(saved) && fs.statSync(saved).size === bigSize);
    await sleep(200);
    const saveStall = await page.evaluate(() => window.longestTask);
    const bigFile = path.join(downloads, 'duza.spn');
    fs.renameSync(saved, bigFile);
    check(fs.readFileSync(bigFile, 'latin1').startsWith('W = 4096, H = 4096\r\n'), 'Zapisz of 4096 x 4096 downloads it whole');
    await typeInto(page, 1009, '20');
    await typeInto(page, 1010, '20');
    await randomAndWait(page, '20 x 20');
    await page.evaluate(() => { window.longestTask = 0; });
    const [bigChooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), page.click('[id="1018"]')]);
    await bigChooser.accept([bigFile]);
    await waitFor('Otworz of the big lattice', 30, async () => (await fieldText(page, 1009)) === '4096');
    await sleep(200);
    const openStall = await page.evaluate(() => window.longestTask);
    check((await fieldText(page, 1010)) === '4096', 'Otworz of 4096 x 4096 reads its size');
    console.log(`measured: the page's longest stall in Zapisz of 4096 x 4096: ${Math.round(saveStall)} ms, ` +
      `in Otworz: ${Math.round(openStall)} ms`);
    check(errors.length === 0, `no errors on the page${errors.length ? ': ' + errors.join('; ') : ''}`);

    await checkPlot(page, port, downloads);

    // A browser that gives the page no WebGL gets the program's start-up message, not a blank page.
    const blind = await browser.newPage();
    await blind.evaluateOnNewDocument(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function(kind, ...rest) {
        return String(kind).startsWith('webgl') ? null : getContext.call(this, kind, ...rest);
      };
    });
    await blind.goto(`http://127.0.0.1:${port}/`);
    const startUp = await messageBox(blind);
    check(startUp.caption === 'Model Vellomar' && startUp.text === 'Nie mozna utworzyc okna programu',
      `without WebGL the page says so (${startUp.caption}: ${startUp.text})`);
  } finally {
    await browser.close().catch(() => {});
    stopAll();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(downloads, { recursive: true, force: true });
  }
}

// The plot "Przebieg" on a fresh page, whose Random starts from the
// generator's first state: hidden at start-up, shown by Wykres beside the
// panel, hidden by its close box; after frames of 1000 steps and Stop, its
// "Zapisz CSV" downloads rows that are the batch runner's at the same steps.
async function checkPlot(page, port, downloads) {
  await page.setViewport({ width: 1320, height: 560 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`http://127.0.0.1:${port}/`);
  await waitFor('the program to start again', 30, () => page.evaluate(() => !!window.Module && Module.calledRun));
  const plotShown = () => page.$eval('#plot-window', (section) => !section.hidden);
  check(!(await plotShown()), 'the plot is hidden at start-up');
  await page.click('[id="1023"]');
  await waitFor('Wykres to show the plot', 10, plotShown);
  await page.click('#plot-close');
  await waitFor('the close box to hide the plot', 10, async () => !(await plotShown()));
  await page.click('[id="1023"]');
  await waitFor('Wykres to show the plot again', 10, plotShown);
  check(true, 'Wykres shows the plot, its close box hides it, Wykres shows it again');
  await page.click('[id="1004"]');
  await typeInto(page, 1020, '1000');
  await page.click('[id="1000"]');
  await waitFor('3000 steps', 20, async () => Number(await fieldText(page, 1012)) >= 3000);
  await page.click('[id="1001"]');
  const colours = await page.$eval('#plot', (canvas) => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let red = 0;
    let blue = 0;
    for (let k = 0; k < data.length; k += 4) {
      if (data[k] === 255 && data[k + 1] === 0 && data[k + 2] === 0) red++;
      if (data[k] === 0 && data[k + 1] === 0 && data[k + 2] === 255) blue++;
    }
    return { red, blue };
  });
  check(colours.red > 100 && colours.blue > 100,
    `the plot shows the red and blue curves (${colours.red} and ${colours.blue} pixels)`);
  const box = await page.$eval('#plot', (canvas) => {
    const rect = canvas.getBoundingClientRect();
    return { x: rect.left, y: rect.top };
  });
  // The "Zapisz CSV" button, in the plot's lower left corner.
  await page.mouse.click(box.x + 110, box.y + 342);
  const saved = path.join(downloads, 'przebieg.csv');
  const batchFile = path.join(downloads, 'batch.csv');
  const matches = async () => {
    if (!fs.existsSync(saved)) return false;
    const lines = fs.readFileSync(saved, 'latin1').split('\n').filter((line) => line);
    const last = lines.length > 2 ? lines[lines.length - 1].split(',')[0] : '';
    if (!/^[0-9]+$/.test(last)) return false;
    execFileSync(batch, ['--generator', 'original', '--width', '20', '--height', '20', '--p1', '0.5', '--seed', '1',
      '--csv', batchFile, '--steps', last, '--every', '1000']);
    const rows = new Set(fs.readFileSync(batchFile, 'latin1').split('\n'));
    return lines.every((line) => rows.has(line)) ? lines.length - 1 : false;
  };
  const rows = await waitFor('the download of Zapisz CSV', 10, matches).catch(() => false);
  check(rows, `Zapisz CSV downloads the batch runner's rows at the same steps (${rows} rows)`);
  await page.screenshot({ path: screenshotPath.replace(/\.png$/, '-plot.png') });
  check(errors.length === 0, `no errors on the page with the plot${errors.length ? ': ' + errors.join('; ') : ''}`);
}

// Presses Random and waits until the canvas shows a new picture.
async function randomAndWait(page, what) {
  const before = await canvasPixels(page);
  await page.click('[id="1004"]');
  await waitFor(`Random to fill ${what}`, 20, async () => !(await canvasPixels(page)).equals(before));
}

// A stopped page rests: over 2 s it asks the browser for hardly any callbacks.
async function checkRests(page, when) {
  await sleep(300);
  const before = await page.evaluate(() => window.callbacksAsked);
  await sleep(2000);
  const asked = (await page.evaluate(() => window.callbacksAsked)) - before;
  check(asked <= 5, `the stopped page rests ${when}: ${asked} callbacks asked for in 2 s`);
}

// The message box's caption, text and buttons once it is open; Enter closes it.
async function messageBox(page) {
  await waitFor('the message box', 5, () => page.evaluate(() => document.getElementById('message').open));
  const box = await page.evaluate(() => ({
    caption: document.getElementById('message-caption').textContent,
    text: document.getElementById('message-text').textContent,
    buttons: document.querySelectorAll('#message button').length,
  }));
  await page.keyboard.press('Enter');
  await waitFor('the message box to close', 5, () => page.evaluate(() => !document.getElementById('message').open));
  return box;
}

async function canvasOffset(page) {
  return page.$eval('#canvas', (canvas) => {
    const box = canvas.getBoundingClientRect();
    return { x: box.left, y: box.top };
  });
}

main().then(() => {
  clearTimeout(deadline);
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
}, (error) => {
  console.log(`FAIL: ${error.message}`);
  stopAll();
  process.exit(1);
});
