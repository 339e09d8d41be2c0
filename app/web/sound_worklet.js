// The page's sound on the browser's audio thread: the processor SDL's browser audio plays
// through (registered as "sdl-output"; see tools/web/sdl2-emscripten-audio-worklet.patch).
//
// The game's mixer runs on the page's thread and posts its output here in blocks of
// interleaved samples, about 100 ms ahead. Each render quantum takes the next frames from the
// queue; when it runs dry (the page's thread held up longer than that) the rest of the quantum
// is silence and counted. Every few quanta, and whenever a block is done, the page is told the
// frames played and the dry quanta so far, and gets the played blocks' buffers back to fill
// again, so it knows how far ahead it is to within about 12 ms.
'use strict';

class SoundQueue extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.channels = options.processorOptions.channels;
    this.blocks = [];     // posted, not yet begun
    this.block = null;    // the one playing
    this.at = 0;          // its next frame
    this.played = 0;      // frames played of all the blocks
    this.underruns = 0;   // render quanta that found the queue empty, once the first block came
    this.fed = false;
    this.done = [];       // played blocks, to go back to the page
    this.quiet = 0;       // render quanta since the page was last told
    this.port.onmessage = (e) => {
      this.blocks.push(e.data);
      this.fed = true;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const length = out[0].length;
    const channels = this.channels;
    let i = 0;
    while (i < length) {
      if (!this.block) {
        if (this.blocks.length === 0) break;
        this.block = this.blocks.shift();
        this.at = 0;
      }
      const block = this.block;
      const frames = block.length / channels;
      const n = Math.min(length - i, frames - this.at);
      for (let c = 0; c < out.length; c++) {
        const data = out[c];
        const from = Math.min(c, channels - 1);
        for (let k = 0; k < n; k++) data[i + k] = block[(this.at + k) * channels + from];
      }
      i += n;
      this.at += n;
      this.played += n;
      if (this.at === frames) {
        this.done.push(block);
        this.block = null;
      }
    }
    // The outputs come zeroed: what was not filled is silence.
    if (i < length && this.fed) this.underruns++;
    if (this.done.length > 0 || ++this.quiet >= 4) {
      const blocks = this.done;
      this.done = [];
      this.quiet = 0;
      this.port.postMessage({played: this.played, underruns: this.underruns, blocks: blocks},
                            blocks.map((b) => b.buffer));
    }
    return true;
  }
}

registerProcessor('sdl-output', SoundQueue);
