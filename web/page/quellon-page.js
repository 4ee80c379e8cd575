// The page around the program: the status line, the log beside the board, the input table's text
// form, the downloads, message boxes and the end of the run. The program calls back through
// Module.quellonPage (Engine/Platform/Web).
'use strict';

const TablePath = '/data/InputBuffers/combat.inputbuffer.txt';
const SessionPath = '/session.qsession';
const LogPath = '/quellon.log';
const ReplayPath = '/replay.qsession';
const TimelinePath = '/timeline.svg';
// A session to replay waits in the tab's storage across the reload that starts the replaying run
const ReplayKey = 'quellon-replay';
// The storage holds about 5 MB of text; base64 takes 4 bytes for 3
const LargestReplay = 3 * 1024 * 1024;

const page = {
  lines: [],
  running: false,
  ended: false,
  firstFrameMilliseconds: null,
};
window.quellonPage = page;

function element(id) { return document.getElementById(id); }

// The terminal echo's rule for bytes below 0x20 and 0x7F, for any that reach the page unescaped
function escapeControlBytes(text) {
  return text.replace(/[\x00-\x1f\x7f]/g, (c) => '\\x' + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0'));
}

function addLogLine(text) {
  const line = escapeControlBytes(text);
  page.lines.push(line);
  const log = element('log');
  const atBottom = log.scrollTop + log.clientHeight >= log.scrollHeight - 4;
  log.append(line + '\n');
  if (atBottom) log.scrollTop = log.scrollHeight;
}

function download(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

function readProgramFile(path) {
  try {
    return Module.FS.readFile(path);
  } catch (error) {
    return null;
  }
}

// The designer's tool's picture of the run's session (quellon-inputbuffer timeline), under the board
function drawTimeline() {
  const session = replay ? ReplayPath : SessionPath;
  if (!readProgramFile(session) || !Module._quellon_DrawTimeline) return;
  const text = (value) => {
    const size = Module.lengthBytesUTF8(value) + 1;
    const copy = Module._malloc(size);
    Module.stringToUTF8(value, copy, size);
    return copy;
  };
  const sessionText = text(session), pictureText = text(TimelinePath);
  const exitCode = Module._quellon_DrawTimeline(sessionText, pictureText);
  Module._free(sessionText);
  Module._free(pictureText);
  const picture = exitCode === 0 ? readProgramFile(TimelinePath) : null;
  if (!picture) return;
  page.timeline = new TextDecoder().decode(picture);
  element('timeline-picture').src = URL.createObjectURL(new Blob([picture], { type: 'image/svg+xml' }));
  element('timeline').hidden = false;
}

function endOfRun(text) {
  const wasRunning = page.running;
  page.running = false;
  const ended = element('ended');
  ended.textContent = text;
  ended.hidden = false;
  for (const id of ['apply-table']) element(id).disabled = true;
  if (wasRunning) drawTimeline();
  page.ended = true;
}

function takeReplay() {
  if (new URLSearchParams(location.search).get('replay') === null) return null;
  const stored = sessionStorage.getItem(ReplayKey);
  sessionStorage.removeItem(ReplayKey);
  if (!stored) return null;
  const { name, data } = JSON.parse(stored);
  return { name, bytes: Uint8Array.from(atob(data), (c) => c.charCodeAt(0)) };
}
const replay = takeReplay();

var Module = {
  canvas: null,
  // Every run records its session, unless it replays one
  arguments: replay ? ['--replay', ReplayPath] : ['--record', SessionPath],
  preRun: [() => {
    if (replay) {
      Module.FS.writeFile(ReplayPath, replay.bytes);
      const banner = element('replaying');
      banner.textContent = `Replaying the session ${replay.name}: the keys of the board don't act; it ends by itself after its last step.`;
      banner.hidden = false;
    }
  }],
  print: addLogLine,
  // The runtime's own notes go to the console; the program's lines to the log
  printErr(text) {
    if (text.startsWith('Blocking on the main thread is very dangerous')) console.warn(text);
    else addLogLine(text);
  },
  quellonPage: {
    onStatusLine(text) {
      element('status').textContent = text;
      document.title = text ? 'quellon: ' + text : 'quellon';
    },
    onMessageBox(caption, text) {
      element('message-caption').textContent = caption;
      element('message-text').textContent = text;
      const box = element('message-box');
      if (!box.open) box.showModal();
    },
    onWindowGone() {},
    onEnding() { page.endingMilliseconds = performance.now(); },
    onEnded(code) { page.exitCode = code; Module.onExit(code); },
  },
  onRuntimeInitialized() {
    page.running = true;
    const table = readProgramFile(TablePath);
    if (table) element('table').value = new TextDecoder().decode(table);
    element('canvas').focus();
    const started = performance.now();
    const firstFrame = () => {
      if (page.frameCount() > 0) page.firstFrameMilliseconds = performance.now();
      else if (page.running) requestAnimationFrame(firstFrame);
    };
    requestAnimationFrame(firstFrame);
    page.startedMilliseconds = started;
  },
  onExit(code) {
    endOfRun(code === 0 ? 'The run has ended (exit code 0). Reload the page to play again.'
      : `The run has ended with exit code ${code}: the reason is in the log.`);
  },
  onAbort(what) {
    endOfRun(`The program stopped: ${what}`);
  },
};
Module.canvas = document.getElementById('canvas');

page.isRuleLine = (line) => {
  const size = Module.lengthBytesUTF8(line) + 1;
  const copy = Module._malloc(size);
  Module.stringToUTF8(line, copy, size);
  const isRule = Module._quellon_IsRuleLine(copy) !== 0;
  Module._free(copy);
  return isRule;
};
page.ruleLines = () => page.lines.filter(page.isRuleLine);
page.frameCount = () => (page.running && Module._quellon_GetFrameCount) ? Module._quellon_GetFrameCount() : 0;

element('download-log').addEventListener('click', () => {
  const bytes = readProgramFile(LogPath);
  download('quellon.log', bytes ? bytes : page.lines.join('\n') + '\n', 'text/plain');
});
element('download-session').addEventListener('click', () => {
  const bytes = readProgramFile(SessionPath);
  if (bytes) download('quellon.qsession', bytes, 'application/octet-stream');
  else addLogLine('(the page) There is no session recorded yet');
});
element('download-table').addEventListener('click', () => {
  download('combat.inputbuffer.txt', element('table').value, 'text/plain');
});
element('apply-table').addEventListener('click', () => {
  if (!page.running) return;
  // The keys count while the board has the focus: the reload is the board's F5
  element('canvas').focus();
  const text = element('table').value;
  const size = Module.lengthBytesUTF8(text) + 1;
  const copy = Module._malloc(size);
  Module.stringToUTF8(text, copy, size);
  Module._quellon_ApplyTableText(copy);
  Module._free(copy);
});
element('open-session').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  if (!file) return;
  if (file.size > LargestReplay) {
    addLogLine(`(the page) The session ${file.name} is ${file.size} bytes: the page replays sessions of at most ${LargestReplay} bytes; quellon-inputbuffer replays it on the desktop`);
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  sessionStorage.setItem(ReplayKey, JSON.stringify({ name: file.name, data: btoa(text) }));
  location.search = '?replay';
});
element('download-timeline').addEventListener('click', () => {
  if (page.timeline) download('quellon-timeline.svg', page.timeline, 'image/svg+xml');
});
