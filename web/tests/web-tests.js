// The program in its page, driven in Debian's chromium (headless, WebGL 2 on its software
// renderer) through playwright-core with real key events. Each case loads a fresh page.
// Usage: node web-tests.js URL INPUTBUFFER_TOOL OUTPUT_FOLDER
// Prints a line per case and then "N passed, M failed"; exits 1 when any failed.
'use strict';
const path = require('path');
const { chromium } = require(path.join(__dirname, 'node_modules', 'playwright-core'));
const { execFileSync } = require('child_process');
const fs = require('fs');

const [url, tool, outputFolder] = process.argv.slice(2);
if (!url || !tool || !outputFolder) {
  console.error('usage: node web-tests.js URL INPUTBUFFER_TOOL OUTPUT_FOLDER');
  process.exit(2);
}
fs.mkdirSync(outputFolder, { recursive: true });
// Generous: the software renderer and a loaded machine are slow, and every wait is for a condition
const Deadline = 60000;

function check(condition, what) {
  if (!condition) throw new Error(what);
}

async function openPage(browser) {
  const page = await browser.newPage({ viewport: { width: 1600, height: 1100 } });
  const problems = [];
  page.on('console', (message) => { if (message.type() === 'error') problems.push('console error: ' + message.text()); });
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  await page.goto(url);
  await page.waitForFunction(() => window.quellonPage && quellonPage.frameCount() >= 10, null, { timeout: Deadline });
  await page.focus('#canvas');
  return { page, problems };
}

const ruleLines = (page) => page.evaluate(() => quellonPage.ruleLines());
const waitForLine = (page, predicateSource, argument) =>
  page.waitForFunction(([source, value]) => quellonPage.lines.some((line) => new Function('line', 'value', source)(line, value)),
    [predicateSource, argument], { timeout: Deadline });
async function pressKeys(page, keys) {
  for (const key of keys) await page.keyboard.press(key);
}
async function endWithEscape(page) {
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => quellonPage.ended, null, { timeout: Deadline });
}
async function sessionFile(page, name) {
  const bytes = await page.evaluate(() => Array.from(Module.FS.readFile('/session.qsession')));
  const file = path.join(outputFolder, name);
  fs.writeFileSync(file, Buffer.from(bytes));
  return file;
}
const replay = (session) => execFileSync(tool, ['replay', session], { encoding: 'utf8' }).split('\n').filter((line) => line !== '');

// Canvas pixels (its own resolution, 1280 x 960) through a 2D copy of the shown frame
const pixelsAt = (page, points) => page.evaluate((list) => {
  const canvas = document.getElementById('canvas');
  const copy = document.createElement('canvas');
  copy.width = canvas.width;
  copy.height = canvas.height;
  const context = copy.getContext('2d', { willReadFrequently: true });
  context.drawImage(canvas, 0, 0);
  return list.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3)));
}, points);

const cases = [
  ['the page loads and shows frames with no console error', async ({ page, problems }) => {
    await page.waitForFunction(() => quellonPage.frameCount() >= 60, null, { timeout: Deadline });
    check(problems.length === 0, problems.join('; '));
    const status = await page.textContent('#status');
    check(status.startsWith('Input Buffering  |  Mode: Free'), `the status line is "${status}"`);
    const lines = await page.evaluate(() => quellonPage.lines);
    check(lines.includes('The application was successfully initialized'), 'the log has no start line: ' + lines.join(' / '));
  }],
  ['the board\'s pixels: background, lit and unlit mode buttons, the teapot', async ({ page }) => {
    // The same rules as the desktop's scene cases (tests/Scene/SceneEndToEndTests.cpp)
    const near = (a, b, tolerance) => a.every((value, i) => Math.abs(value - b[i]) <= tolerance);
    const isLit = (c) => c[0] > c[2] + 80;
    const isTeapot = (c) => c[0] > 110 && c[1] > 100 && c[2] > 80 && c[0] >= c[2];
    const [background, free, attack, teapot] = await pixelsAt(page, [[100, 100], [300, 230], [504, 225], [969, 490]]);
    check(near(background, [20, 26, 41], 1), `background ${background}`);
    check(isLit(free), `Free isn't lit: ${free}`);
    check(!isLit(attack) && !near(attack, [20, 26, 41], 4), `Attacking isn't an unlit button: ${attack}`);
    check(isTeapot(teapot), `no teapot: ${teapot}`);
    await pressKeys(page, ['2']);
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('Mode: Attacking'), null, { timeout: Deadline });
    // The status line changes with the step; the board's next frames show the lit button
    await page.waitForFunction(() => quellonPage.frameCount() >= 10, null, { timeout: Deadline });
    const deadline = Date.now() + Deadline;
    let lit;
    do { [lit] = await pixelsAt(page, [[504, 225]]); } while (!isLit(lit) && Date.now() < deadline);
    check(isLit(lit), `Attacking isn't lit after 2: ${lit}`);
  }],
  ['2 J K L through real key events give the rule lines that the Linux rules give for the recorded session', async ({ page }) => {
    await pressKeys(page, ['2', 'j', 'k', 'l']);
    await waitForLine(page, 'return line.startsWith("Output: Dodge");');
    await endWithEscape(page);
    const lines = await ruleLines(page);
    check(lines[0] === 'Mode: Attacking. Only Dodge cuts in; everything else waits until the attack ends (Enter)', 'first rule line: ' + lines[0]);
    check(lines.includes('LightAttack waits for the attack to end (buffered: LightAttack)'), lines.join(' / '));
    check(lines.includes('HeavyAttack waits for the attack to end (buffered: LightAttack, HeavyAttack)'), lines.join(' / '));
    const transcript = replay(await sessionFile(page, 'two-j-k-l.qsession'));
    check(JSON.stringify(transcript) === JSON.stringify(lines), `the replay differs:\n  page:   ${lines.join(' / ')}\n  replay: ${transcript.join(' / ')}`);
  }],
  ['a recorded session, opened in a fresh page, replays to the same rule lines and ends by itself', async ({ page }) => {
    await pressKeys(page, ['2', 'j', 'k', 'l']);
    await waitForLine(page, 'return line.startsWith("Output: Dodge");');
    await endWithEscape(page);
    const recorded = await ruleLines(page);
    const session = await sessionFile(page, 'to-replay.qsession');
    const replaying = await openPage(page.context().browser());
    try {
      await replaying.page.setInputFiles('#open-session', session);
      await replaying.page.waitForFunction(() => window.quellonPage && quellonPage.ended, null, { timeout: Deadline });
      check(await replaying.page.isVisible('#replaying'), 'the page doesn\'t say it replays');
      const replayed = await ruleLines(replaying.page);
      check(JSON.stringify(replayed) === JSON.stringify(recorded), `the replay differs:\n  recorded: ${recorded.join(' / ')}\n  replayed: ${replayed.join(' / ')}`);
      check((await replaying.page.textContent('#ended')).startsWith('The run has ended (exit code 0)'), 'the replay didn\'t end with 0');
      check(replaying.problems.length === 0, replaying.problems.join('; '));
    } finally {
      await replaying.page.close();
    }
  }],
  ['the ended run\'s timeline under the board is the tool\'s picture of its session, byte for byte', async ({ page }) => {
    await pressKeys(page, ['2', 'j', 'k', 'Enter', 'l']);
    await waitForLine(page, 'return line.startsWith("Output: Dodge");');
    await endWithEscape(page);
    check(await page.isVisible('#timeline-picture'), 'no timeline under the board');
    const shown = await page.evaluate(() => quellonPage.timeline);
    // Under the page's name of the session, which the picture's title gives
    const picture = path.join(outputFolder, 'timeline.svg');
    execFileSync(tool, ['timeline', await sessionFile(page, 'session.qsession'), picture]);
    check(shown === fs.readFileSync(picture, 'utf8'), `the page's picture (${shown.length} bytes) isn't the tool's (${fs.statSync(picture).size} bytes)`);
    const width = await page.evaluate(() => document.getElementById('timeline-picture').naturalWidth);
    check(width > 0, 'the browser didn\'t draw the picture');
  }],
  ['40 taps held about 1 ms each are 40 presses', async ({ page }) => {
    for (let i = 0; i < 40; ++i) {
      await page.keyboard.down('j');
      await page.keyboard.up('j');
    }
    await endWithEscape(page);
    const presses = execFileSync(tool, ['presses', await sessionFile(page, 'taps.qsession')], { encoding: 'utf8' })
      .split('\n').filter((line) => line.startsWith('LightAttack,'));
    check(presses.length === 40, `${presses.length} presses of LightAttack`);
  }],
  ['a table applied with other settings changes the rule lines', async ({ page }) => {
    const table = await page.inputValue('#table');
    check(table.includes('duplicates no'), 'the edit box doesn\'t hold the shipped table');
    await page.fill('#table', table.replace('duplicates no', 'duplicates yes'));
    await page.click('#apply-table');
    await page.waitForFunction(() => quellonPage.ruleLines().length > 0, null, { timeout: Deadline });
    await page.focus('#canvas');
    await pressKeys(page, ['2', 'j', 'j']);
    await waitForLine(page, 'return line.includes("(buffered: LightAttack, LightAttack)");');
  }],
  ['a broken table is refused with the reason, and the running table stays', async ({ page }) => {
    await page.fill('#table', 'capacity 5\nduplicates maybe\n');
    await page.click('#apply-table');
    await waitForLine(page, 'return line.startsWith("The input table from the page wasn\'t applied: ");');
    const refusal = (await page.evaluate(() => quellonPage.lines)).find((line) => line.startsWith('The input table from the page'));
    check(refusal.endsWith('; the running table stays') && refusal.includes('duplicates'), refusal);
    await page.focus('#canvas');
    await pressKeys(page, ['2', 'j', 'j']);
    await waitForLine(page, 'return line.includes("LightAttack") && line.includes("buffered");');
    const lines = await ruleLines(page);
    check(!lines.some((line) => line.includes('LightAttack, LightAttack')), 'the shipped table allows no duplicates: ' + lines.join(' / '));
  }],
  ['Escape ends the run and the page says so', async ({ page }) => {
    await endWithEscape(page);
    const ended = await page.textContent('#ended');
    check(ended.startsWith('The run has ended (exit code 0)'), ended);
    check(await page.isVisible('#ended'), 'the end isn\'t shown');
    const lines = await page.evaluate(() => quellonPage.lines);
    check(lines.includes('Closing log file'), 'the log doesn\'t end: ' + lines.slice(-3).join(' / '));
  }],
];

(async () => {
  // Debian's chromium, never a browser of Playwright's own
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--enable-unsafe-swiftshader'] });
  let passed = 0, failed = 0;
  for (const [name, run] of cases) {
    let opened = null;
    try {
      opened = await openPage(browser);
      await run(opened);
      ++passed;
      console.log(`PASS ${name}`);
    } catch (error) {
      ++failed;
      console.log(`FAIL ${name}: ${error.message}`);
    } finally {
      if (opened) await opened.page.close();
    }
  }
  await browser.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
})();
