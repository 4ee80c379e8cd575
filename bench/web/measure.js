// Figures of the program in its page, in Debian's chromium (headless, WebGL 2 on its software
// renderer): the page's load to its first frame, frames a second at rest beside a bare WebGL 2 page
// in the same browser, and the frames from a key event to the first frame that shows it.
// Usage: node bench/web/measure.js URL [runs]    (the page served by web/serve.py)
'use strict';
const path = require('path');
const { chromium } = require(path.join(__dirname, '..', '..', 'web', 'tests', 'node_modules', 'playwright-core'));

const [url, runsText] = process.argv.slice(2);
const runs = Number(runsText || 5);
const Deadline = 60000;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// A bare WebGL 2 page: a clear and one draw per animation frame, counted
const barePage = `<!DOCTYPE html><canvas id="c" width="1280" height="960"></canvas><script>
const gl = document.getElementById('c').getContext('webgl2');
const program = gl.createProgram();
for (const [type, text] of [[gl.VERTEX_SHADER, '#version 300 es\\nin vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }'],
  [gl.FRAGMENT_SHADER, '#version 300 es\\nprecision highp float; out vec4 o; void main() { o = vec4(1.0, 0.8, 0.3, 1.0); }']]) {
  const shader = gl.createShader(type); gl.shaderSource(shader, text); gl.compileShader(shader); gl.attachShader(program, shader);
}
gl.linkProgram(program);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, 0, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
window.frames = 0;
const frame = () => { gl.clearColor(0.08, 0.1, 0.16, 1); gl.clear(gl.COLOR_BUFFER_BIT); gl.useProgram(program); gl.drawArrays(gl.TRIANGLES, 0, 3); ++window.frames; requestAnimationFrame(frame); };
requestAnimationFrame(frame);
</script>`;

async function framesPerSecond(page, count) {
  const start = await page.evaluate(count);
  await page.waitForTimeout(5000);
  const end = await page.evaluate(count);
  return (end.frames - start.frames) / ((end.at - start.at) / 1000);
}

(async () => {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--enable-unsafe-swiftshader'] });
  const firstFrames = [], rates = [], bareRates = [], latencies = [];
  for (let run = 0; run < runs; ++run) {
    const page = await browser.newPage({ viewport: { width: 1600, height: 1100 } });
    await page.goto(url);
    await page.waitForFunction(() => window.quellonPage && quellonPage.firstFrameMilliseconds !== null, null, { timeout: Deadline });
    // From the navigation's start (performance's time origin)
    firstFrames.push(await page.evaluate(() => quellonPage.firstFrameMilliseconds));
    await page.waitForTimeout(1000);
    rates.push(await framesPerSecond(page, () => ({ frames: quellonPage.frameCount(), at: performance.now() })));

    // Key to frame: the Attacking button lights up; the frames counted are the main loop's callbacks
    await page.focus('#canvas');
    await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const copy = document.createElement('canvas');
      copy.width = canvas.width; copy.height = canvas.height;
      const context = copy.getContext('2d', { willReadFrequently: true });
      window.latency = null;
      canvas.addEventListener('keydown', () => {
        const keyFrame = quellonPage.frameCount();
        const watch = () => {
          context.drawImage(canvas, 0, 0);
          const [r, , b] = context.getImageData(504, 225, 1, 1).data;
          if (r > b + 80) window.latency = quellonPage.frameCount() - keyFrame;
          else requestAnimationFrame(watch);
        };
        requestAnimationFrame(watch);
      }, { once: true });
    });
    await page.keyboard.press('2');
    await page.waitForFunction(() => window.latency !== null, null, { timeout: Deadline });
    latencies.push(await page.evaluate(() => window.latency));
    await page.close();

    const bare = await browser.newPage({ viewport: { width: 1600, height: 1100 } });
    await bare.setContent(barePage);
    await bare.waitForTimeout(1000);
    bareRates.push(await framesPerSecond(bare, () => ({ frames: window.frames, at: performance.now() })));
    await bare.close();
  }
  await browser.close();
  const rate = median(rates), bareRate = median(bareRates);
  console.log(`load to first frame: median ${median(firstFrames).toFixed(0)} ms of ${firstFrames.map((v) => v.toFixed(0)).join(', ')}`);
  console.log(`frames a second at rest: median ${rate.toFixed(1)} (${rates.map((v) => v.toFixed(1)).join(', ')}); bare WebGL 2 page ${bareRate.toFixed(1)} (${bareRates.map((v) => v.toFixed(1)).join(', ')}); ratio ${(rate / bareRate).toFixed(3)}`);
  console.log(`key event to the first frame that shows it: median ${median(latencies)} frames (${latencies.join(', ')})`);
})();
