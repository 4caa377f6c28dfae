// The lesson player: reads presentation.xml, the slide description files
// and application.xml, and plays each slide's movies in order in the Flash
// player emulator, with the controls the label theme shows.
//
// Opened from disk (file://) the browser refuses to fetch files, so every
// file the player or the emulator asks for is then taken from a script file
// beside it ("<name>.js", which hands its bytes to fwFile).
(function () {
  "use strict";

  const fromDisk = location.protocol === "file:";
  const pageFolder = new URL(".", location.href).href;
  const given = new Map();  // file name -> base64 text from its script file
  // What the page shows, for whoever watches it: the phase, the slide, and
  // when each slide was asked for and began to play (milliseconds).
  const state = {phase: "loading", slide: 0, count: 0, error: "", log: [], history: [], links: [], opened: []};
  window.fwPlayer = state;

  // The emulator's own warnings and errors go to the player's log too.
  for (const level of ["warn", "error"]) {
    const original = console[level].bind(console);
    console[level] = (...args) => {
      note(level + ": " + args.map(String).join(" "));
      original(...args);
    };
  }

  // A script file hands its bytes as base64 text, packed with gzip when it
  // says so (the emulator's WebAssembly).
  window.fwFile = function (name, base64, packing) {
    given.set(String(name), {text: String(base64), gzip: packing === "gzip"});
  };

  function note(text) {
    state.log.push(String(text));
    if (state.log.length > 200) state.log.shift();
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement("script");
      s.src = src;
      s.onload = () => { s.remove(); resolve(); };
      s.onerror = () => { s.remove(); reject(new Error("cannot read " + src)); };
      document.head.appendChild(s);
    });
  }

  function decodeBase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // A file of the course folder by its relative name, as bytes.
  // The emulator's WebAssembly lies in the course only as its script file,
  // served or not.
  const onlyAsScript = name => /\.wasm$/i.test(name);

  // The browser's own fetch: the page answers the emulator's through the
  // hook below.
  const originalFetch = window.fetch.bind(window);

  async function readFile(name) {
    if (!fromDisk && !onlyAsScript(name)) {
      const response = await originalFetch(new URL(name, pageFolder).href);
      if (!response.ok) throw new Error("cannot read " + name + " (" + response.status + ")");
      return new Uint8Array(await response.arrayBuffer());
    }
    if (!given.has(name)) await loadScript(name.split("/").map(encodeURIComponent).join("/") + ".js");
    if (!given.has(name)) throw new Error("cannot read " + name);
    const file = given.get(name);
    given.delete(name);
    const bytes = decodeBase64(file.text);
    if (!file.gzip) return bytes;
    const unpacked = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
    return new Uint8Array(await new Response(unpacked).arrayBuffer());
  }

  async function readXml(name) {
    const text = new TextDecoder("utf-8").decode(await readFile(name));
    const doc = new DOMParser().parseFromString(text, "application/xml");
    if (doc.getElementsByTagName("parsererror").length) throw new Error(name + " is not well-formed");
    return doc;
  }

  const kTypes = {wasm: "application/wasm", swf: "application/x-shockwave-flash", xml: "application/xml",
                  js: "text/javascript"};

  // On disk the emulator's own fetches (its WebAssembly, the movies that
  // slide movies import or load) are answered from the script files too.
  // Served or not, every movie comes with its web links opened through the
  // page (webLinksThroughPage); one asked for with "?fwcrop=x,y,w,h" (a
  // cropped picture) is answered with the movie cut to that rectangle, one
  // asked for with "?fwplay=1" (a sound or video the slide starts) with the
  // movie set to play from its first frame, and with "?fwloop=1" as well
  // to play on and on.
  window.fetch = function (input, init) {
    let url;
    try {
      url = new URL(input instanceof Request ? input.url : String(input), location.href);
    } catch (e) {
      return originalFetch(input, init);
    }
    if (!url.href.startsWith(pageFolder)) return originalFetch(input, init);
    const name = decodeURIComponent(url.href.slice(pageFolder.length).split(/[?#]/)[0]);
    if (name === "fwcall" || name === "fwpoll") return Promise.resolve(channelAnswer(name, url.searchParams));
    const crop = (url.searchParams.get("fwcrop") || "").split(",").map(Number);
    const cropped = crop.length === 4 && crop.every(Number.isFinite) && crop[2] > 0 && crop[3] > 0;
    const autoPlay = url.searchParams.get("fwplay") === "1";
    const loop = url.searchParams.get("fwloop") === "1";
    const movie = /\.swf$/i.test(name);
    if (!fromDisk && !movie && !onlyAsScript(name)) return originalFetch(input, init);
    return readFile(name).then(async bytes => {
      if (movie) {
        try {
          bytes = await webLinksThroughPage(bytes);
        } catch (e) {
          note("cannot read " + name + ": " + (e && e.message || e));
        }
      }
      if (autoPlay) {
        try {
          bytes = preparedMovie(await readSwf(bytes), [], [], "", true, loop);
        } catch (e) {
          note("cannot start " + name + ": " + (e && e.message || e));
        }
      }
      if (cropped) {
        try {
          bytes = croppedMovie(await readSwf(bytes), crop) || bytes;
        } catch (e) {
          note("cannot crop " + name + ": " + (e && e.message || e));
        }
      }
      const ext = name.slice(name.lastIndexOf(".") + 1).toLowerCase();
      const response = new Response(bytes, {status: 200,
                                            headers: {"Content-Type": kTypes[ext] || "application/octet-stream"}});
      Object.defineProperty(response, "url", {value: url.href});
      return response;
    });
  };

  // The movies' channels: name -> {command(c, a), queue of answers}.
  const channels = new Map();

  function channelAnswer(kind, params) {
    // An interaction's movie names no channel: it talks to the slide's.
    const channel = channels.get(params.get("t") || (current && current.channel) || "");
    let text = "";
    if (channel && kind === "fwcall") setTimeout(() => channel.command(params.get("c") || "", params.get("a") || ""));
    else if (channel && channel.queue.length) text = channel.queue.shift();
    return new Response(text, {status: 200, headers: {"Content-Type": "application/x-www-form-urlencoded"}});
  }

  // ------------------------------------------------------------ text helpers

  function decoded(text) {
    try {
      return decodeURIComponent(text || "");
    } catch (e) {
      return text || "";
    }
  }

  function childText(element, name) {
    for (const c of element ? element.children : [])
      if (c.tagName === name) return c.textContent;
    return "";
  }

  function child(element, name) {
    for (const c of element ? element.children : [])
      if (c.tagName === name) return c;
    return null;
  }

  // ------------------------------------------------------------ SWF rewriting

  async function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // {version, header (rect, rate, count), rate, width, height, tags [{code, body}]}
  async function readSwf(data) {
    const sig = String.fromCharCode(data[0], data[1], data[2]);
    let body;
    if (sig === "CWS") body = await inflate(data.subarray(8));
    else if (sig === "FWS") body = data.subarray(8);
    else throw new Error("not a Flash movie");
    if (body.length < 2) throw new Error("the movie is cut short");
    const nbits = body[0] >> 3;
    const bit = (i) => (body[i >> 3] >> (7 - (i & 7))) & 1;
    const field = (start) => {
      let v = 0;
      for (let i = 0; i < nbits; ++i) v = v * 2 + bit(start + i);
      return v >= 2 ** (nbits - 1) ? v - 2 ** nbits : v;
    };
    const rectBytes = (5 + 4 * nbits + 7) >> 3;
    if (body.length < rectBytes + 4) throw new Error("the movie is cut short");
    const width = (field(5 + nbits) - field(5)) / 20;
    const height = (field(5 + 3 * nbits) - field(5 + 2 * nbits)) / 20;
    const rate = body[rectBytes + 1] + body[rectBytes] / 256;
    let pos = rectBytes + 4;
    const tags = [];
    while (pos + 2 <= body.length) {
      const codeLen = body[pos] | (body[pos + 1] << 8);
      pos += 2;
      const code = codeLen >> 6;
      let length = codeLen & 0x3f;
      if (length === 0x3f) {
        if (pos + 4 > body.length) break;
        length = (body[pos] | (body[pos + 1] << 8) | (body[pos + 2] << 16)) + body[pos + 3] * 16777216;
        pos += 4;
      }
      if (pos + length > body.length) throw new Error("a tag runs past the end of the movie");
      tags.push({code, body: body.subarray(pos, pos + length)});
      pos += length;
      if (code === 0) break;
    }
    return {version: data[3], header: body.subarray(0, rectBytes + 4), rate: rate || 12, width, height, tags};
  }

  function tagBytes(code, body) {
    const out = [];
    if (body.length < 0x3f) {
      out.push(new Uint8Array([(code << 6 | body.length) & 0xff, (code << 6 | body.length) >> 8]));
    } else {
      const n = body.length;
      out.push(new Uint8Array([(code << 6 | 0x3f) & 0xff, (code << 6 | 0x3f) >> 8, n & 0xff, (n >> 8) & 0xff,
                               (n >> 16) & 0xff, (n >>> 24) & 0xff]));
    }
    out.push(body);
    return out;
  }

  function latin1(text) {
    const out = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) out[i] = text.charCodeAt(i) & 0xff;
    return out;
  }

  function concat(parts) {
    const n = parts.reduce((s, p) => s + p.length, 0);
    const out = new Uint8Array(n);
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.length;
    }
    return out;
  }

  // ------------------------------------------------- a small action writer

  function cstr(text) { return concat([latin1(text), new Uint8Array([0])]); }

  function act(code, payload) {
    if (code < 0x80) return new Uint8Array([code]);
    const p = payload || new Uint8Array(0);
    return concat([new Uint8Array([code, p.length & 0xff, p.length >> 8]), p]);
  }

  // ActionPush of strings, 32-bit integers and null.
  function push(...values) {
    return act(0x96, concat(values.map(v => {
      if (v === null) return new Uint8Array([2]);
      if (typeof v === "number") return new Uint8Array([7, v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, (v >>> 24) & 0xff]);
      return concat([new Uint8Array([0]), cstr(String(v))]);
    })));
  }

  const kGetVariable = 0x1c, kGetMember = 0x4e, kCallMethod = 0x52, kPop = 0x17, kStop = 0x07, kReturn = 0x3e;

  function defineFunction(params, body) {
    const head = [cstr(""), new Uint8Array([params.length & 0xff, params.length >> 8])];
    for (const p of params) head.push(cstr(p));
    head.push(new Uint8Array([body.length & 0xff, body.length >> 8]));
    return concat([act(0x9b, concat(head)), body]);
  }

  // loadVariables(url, target): GetURL2 with its load-target and variables flags.
  function loadVariables(url, target) { return concat([push(url, target), act(0x9a, new Uint8Array([0xc0]))]); }

  // loadMovie(url, target): push url, push target, GetURL2 with its load-target flag.
  function loadActions(loads) {
    const parts = [];
    for (const [target, url] of loads) parts.push(push(url, target), new Uint8Array([0x9a, 0x01, 0x00, 0x40]));
    return concat(parts);
  }

  // The movie and the page talk through requests the page answers itself
  // (see the fetch hook): the movie tells with "fwcall?t=<channel>&c=<command>&a=<argument>"
  // and asks five times a second with "fwpoll?t=<channel>", whose answer
  // sets fwGo (play on from a stop) or fwDo and fwHolder (play, stop or
  // rewind a media holder) on its main timeline.
  function tell(channel, command, argument) {
    return loadVariables("fwcall?t=" + channel + "&c=" + command + "&a=" + encodeURIComponent(argument || ""), "_root");
  }

  function ifNot(condition, body) {
    const jump = act(0x9d, new Uint8Array([body.length & 0xff, (body.length >> 8) & 0xff]));
    return concat([condition, act(0x12), jump, body]);
  }

  function setVar(name, value) { return concat([push(name, value), act(0x1d)]); }

  // Expressions and statements for the longer actions below: each gives
  // the bytes that leave its value on the stack (or, for a statement,
  // nothing).
  const A = {
    get: name => concat([push(name), act(kGetVariable)]),
    lit: (...values) => push(...values),
    mem: (object, name) => concat([object, push(name), act(kGetMember)]),
    at: (object, key) => concat([object, key, act(kGetMember)]),
    set: (object, name, value) => concat([object, push(name), value, act(0x4f)]),
    local: (name, value) => concat([push(name), value, act(0x3c)]),
    call: (object, name, ...args) => concat([...args.slice().reverse(), push(args.length), object, push(name),
                                             act(kCallMethod)]),
    fn: (name, ...args) => concat([...args.slice().reverse(), push(args.length), push(name), act(0x3d)]),
    add: (a, b) => concat([a, b, act(0x47)]),
    sub: (a, b) => concat([a, b, act(0x0b)]),
    mul: (a, b) => concat([a, b, act(0x0c)]),
    div: (a, b) => concat([a, b, act(0x0d)]),
    less: (a, b) => concat([a, b, act(0x48)]),
    drop: value => concat([value, act(kPop)]),
  };

  // _root.fwMask(holder, mask, frames, k): the holder is shown through the
  // mask (a sprite of the part, exported under that name: maskSprites) for
  // that many frames. The mask lies over the holder's bounds (the mask
  // movies' box is 100 x 100 pixels) and follows it; in its i-th frame it
  // shows frame ceil(i x 25 / frames) of its movie, and is set as the
  // holder's mask again (a holder whose movie comes in later drops its
  // mask). After its last frame it goes, leaving the holder as the
  // timeline shows it.
  function maskActions() {
    const {get, lit, mem, at, set, local, call, add, sub, mul, div, less, drop} = A;
    const me = get("this");
    const step = concat([
      set(me, "i", add(mem(me, "i"), lit(1))),
      local("b", call(mem(me, "t"), "getBounds", get("_root"))),
      ifNot(less(mem(get("b"), "xMin"), mem(get("b"), "xMax")), concat([
        set(me, "_x", mem(get("b"), "xMin")), set(me, "_y", mem(get("b"), "yMin")),
        set(me, "_xscale", sub(mem(get("b"), "xMax"), mem(get("b"), "xMin"))),
        set(me, "_yscale", sub(mem(get("b"), "yMax"), mem(get("b"), "yMin")))])),
      drop(call(me, "gotoAndStop", call(get("Math"), "ceil", div(mul(mem(me, "i"), lit(25)), mem(me, "n"))))),
      drop(call(mem(me, "t"), "setMask", me)),
      ifNot(less(mem(me, "n"), mem(me, "i")),
            concat([drop(call(mem(me, "t"), "setMask", lit(null))), drop(call(me, "removeMovieClip"))]))]);
    const start = concat([
      local("c", call(get("_root"), "attachMovie", get("u"), add(lit("fwMask"), get("k")), add(lit(30000), get("k")))),
      set(get("c"), "t", at(get("_root"), get("h"))),
      set(get("c"), "n", get("n")), set(get("c"), "i", lit(0)),
      drop(call(mem(get("c"), "t"), "setMask", get("c"))),
      set(get("c"), "onEnterFrame", mem(get("_root"), "fwMaskStep")),
      drop(call(get("c"), "onEnterFrame"))]);
    return concat([set(get("_root"), "fwMaskStep", defineFunction([], step)),
                   set(get("_root"), "fwMask", defineFunction(["h", "u", "n", "k"], start))]);
  }

  // The mask movies as sprites of the part, each exported under its name,
  // so that a mask is there as its effect starts, without a load: their
  // definitions with ids above the part's own, then a sprite of their
  // frames that waits on its first, then the export. Nothing when the ids
  // would not fit.
  function maskSprites(movie, maskMovies) {
    let next = 0;
    for (const {code, body} of movie.tags)
      if (kDefineTags.has(code) && body.length >= 2) next = Math.max(next, body[0] | (body[1] << 8));
    const out = [];
    for (const [name, mask] of maskMovies) {
      const ids = new Map();
      const sprite = [];
      let frames = 0;
      for (const {code, body} of mask.tags) {
        if (kDefineTags.has(code) && body.length >= 2) {
          if (code === 39 || ++next > 0xffff) continue;  // the mask movies hold no sprites
          ids.set(body[0] | (body[1] << 8), next);
          const copy = body.slice();
          copy[0] = next & 0xff, copy[1] = next >> 8;
          out.push(...tagBytes(code, copy));
        } else if (code === 26 || code === 28 || code === 1) {
          let copy = body;
          if (code === 26 && (body[0] & 0x02) && body.length >= 5) {
            copy = body.slice();
            const id = ids.get(body[3] | (body[4] << 8)) || 0;
            copy[3] = id & 0xff, copy[4] = id >> 8;
          }
          if (code === 1) ++frames;
          sprite.push(...tagBytes(code, copy));
        }
      }
      if (++next > 0xffff) return [];
      const spriteId = next;
      const stop = tagBytes(12, new Uint8Array([kStop, 0]));
      const head = new Uint8Array([spriteId & 0xff, spriteId >> 8, frames & 0xff, frames >> 8]);
      out.push(...tagBytes(39, concat([head, ...stop, ...sprite, new Uint8Array([0, 0])])));
      out.push(...tagBytes(56, concat([new Uint8Array([1, 0, spriteId & 0xff, spriteId >> 8]), cstr(name)])));
    }
    return out;
  }

  function listenerActions(channel) {
    const root = concat([push("_root"), act(kGetVariable)]);
    const get = name => concat([push(name), act(kGetVariable)]);
    const go = ifNot(get("fwGo"), concat([setVar("fwGo", 0), push(0), root, push("play"), act(kCallMethod), act(kPop)]));
    // fwDo != "": the movies are of version 6, where a string is true only
    // when it reads as a number other than 0.
    const media = ifNot(concat([get("fwDo"), push(""), act(0x49), act(0x12)]),
                        concat([push(1, 1), root, get("fwHolder"), act(kGetMember), get("fwDo"), act(kCallMethod),
                                act(kPop), setVar("fwDo", "")]));
    const tick = concat([push("fwTick"), get("fwTick"), act(0x50), act(0x1d)]);
    const poll = ifNot(concat([get("fwTick"), push(5), act(0x48), act(0x12)]),
                       concat([setVar("fwTick", 0), loadVariables("fwpoll?t=" + channel, "_root")]));
    const body = concat([go, media, tick, poll]);
    return concat([setVar("fwTick", 0), setVar("fwGo", 0), setVar("fwDo", ""), root, push("onEnterFrame"),
                   defineFunction([], body), act(0x4f)]);
  }

  // The player's "hyperlinks" object, whose methods the movies' link
  // buttons call (hyperlinks.goToSlide(3, false, true), or
  // _parent.hyperlinks... from a sprite or a group): one object on the
  // prototype of every movie clip of the part's emulator instance, so that
  // it answers on every timeline, those of the movies loaded into holders
  // too. Each method tells the page its name and its first argument.
  // Beside it, _global.fwWeb(address), which the web links call
  // (webLinksThroughPage).
  const kLinkMethods = ["goToSlide", "goToNextSlide", "goToPreviousSlide", "goToPreviousViewed", "goToEnd",
                        "getFile"];

  function hyperlinksActions(channel) {
    const get = name => concat([push(name), act(kGetVariable)]);
    // loadVariables("fwcall?t=<channel>&c=<command>&a=" + escape(a), "_root")
    const teller = command => concat([push("fwcall?t=" + channel + "&c=" + command + "&a="), get("a"),
                                      push(1, "escape"), act(0x3d), act(0x47), push("_root"),
                                      act(0x9a, new Uint8Array([0xc0]))]);
    const methods = kLinkMethods.map(m => concat([act(0x4c), push(m), defineFunction(["a"], teller(m)), act(0x4f)]));
    return concat([push("fwLinks", 0), act(0x43), ...methods, act(0x1d),
                   get("MovieClip"), push("prototype"), act(kGetMember), push("hyperlinks"), get("fwLinks"), act(0x4f),
                   get("_global"), push("fwWeb"), defineFunction(["a"], teller("fwWeb")), act(0x4f)]);
  }

  // The converter's web links open their address in a new window
  // (getURL(address, "_blank")), which the emulator may not do here: the
  // page opens it instead, when it is a web or mail address. The push of
  // "_blank" and the getURL after the address become a call of
  // fwWeb(address) of the same length, so that nothing else in the movie
  // moves.
  const kBlankGetUrl = [0x96, 0x08, 0x00, 0x00, 0x5f, 0x62, 0x6c, 0x61, 0x6e, 0x6b, 0x00, 0x9a, 0x01, 0x00, 0x00];
  const kWebCall = [0x96, 0x0a, 0x00, 0x00, 0x31, 0x00, 0x00, 0x66, 0x77, 0x57, 0x65, 0x62, 0x00, 0x3d, 0x17];

  function replaceWebLinks(body) {
    let copy = null;
    const first = kBlankGetUrl[0];
    for (let i = body.indexOf(first); i >= 0 && i + kBlankGetUrl.length <= body.length;
         i = body.indexOf(first, i + 1)) {
      let same = true;
      for (let k = 1; k < kBlankGetUrl.length && same; ++k) same = body[i + k] === kBlankGetUrl[k];
      if (!same) continue;
      if (!copy) copy = body.slice();
      copy.set(kWebCall, i);
    }
    return copy;
  }

  async function webLinksThroughPage(data) {
    const sig = String.fromCharCode(data[0], data[1], data[2]);
    if (sig === "FWS") return replaceWebLinks(data) || data;
    if (sig !== "CWS") return data;
    const body = await inflate(data.subarray(8));
    const changed = replaceWebLinks(body);
    if (!changed) return data;
    const head = new Uint8Array(8);
    head.set(latin1("FWS"));
    head[3] = data[3];
    new DataView(head.buffer).setUint32(4, 8 + changed.length, true);
    return concat([head, changed]);
  }

  function readBits(body, pos, bit, n) {
    let v = 0;
    for (let i = 0; i < n; ++i, ++bit) v = v * 2 + ((body[pos + (bit >> 3)] >> (7 - (bit & 7))) & 1);
    return [v, bit];
  }

  function matrixSize(body, pos) {
    let bit = 0, has, n;
    for (let i = 0; i < 2; ++i) {
      [has, bit] = readBits(body, pos, bit, 1);
      if (has) {
        [n, bit] = readBits(body, pos, bit, 5);
        bit += 2 * n;
      }
    }
    [n, bit] = readBits(body, pos, bit, 5);
    return (bit + 2 * n + 7) >> 3;
  }

  function cxformSize(body, pos) {
    let [add, bit] = readBits(body, pos, 0, 1);
    let mult, n;
    [mult, bit] = readBits(body, pos, bit, 1);
    [n, bit] = readBits(body, pos, bit, 4);
    return (bit + 4 * n * (add + mult) + 7) >> 3;
  }

  // {instance name: frame (1-based) of its first placement} of the main timeline.
  function placedNames(movie) {
    const names = new Map();
    let frame = 1;
    for (const {code, body} of movie.tags) {
      if (code === 1) {
        ++frame;
        continue;
      }
      if ((code !== 26 && code !== 70) || !body.length || !(body[0] & 0x20)) continue;
      try {
        const flags = body[0];
        let pos = code === 26 ? 3 : 4;
        if (code === 70 && ((body[1] & 0x08) || ((body[1] & 0x10) && (flags & 0x02)))) {
          const end = body.indexOf(0, pos);
          if (end < 0) continue;
          pos = end + 1;
        }
        if (flags & 0x02) pos += 2;
        if (flags & 0x04) pos += matrixSize(body, pos);
        if (flags & 0x08) pos += cxformSize(body, pos);
        if (flags & 0x10) pos += 2;
        const end = body.indexOf(0, pos);
        if (end < 0) continue;
        const name = String.fromCharCode(...body.subarray(pos, end));
        if (!names.has(name)) names.set(name, frame);
      } catch (e) {
        // a placement cut short names nothing
      }
    }
    return names;
  }

  // The part movie with, on its first frame, the listener of the page's
  // channel; the loads
  // of the slide's objects into their holders ({holder, url, from}: on the
  // frame that first places the holder, or later when the object starts
  // later); on every stop frame a stop and the command "fwStop"; on its
  // last frame a stop and "fwStop" when it stops there, else "fwEnd"
  // (both told on the channel); with autoPlay a play on the first frame,
  // after the movie's own actions there; with loop, on its last frame a
  // gotoAndPlay(1) in place of the stop.
  // Stop frames are 1-based frames of this movie.
  function preparedMovie(movie, holders, stops, channel, autoPlay, loop, masks) {
    const placed = placedNames(movie);
    const frames = movie.tags.filter(t => t.code === 1).length;
    const actions = new Map();
    const add = (frame, bytes) => {
      if (!actions.has(frame)) actions.set(frame, []);
      actions.get(frame).push(bytes);
    };
    if (channel) add(1, concat([listenerActions(channel), hyperlinksActions(channel)]));
    // Masks: their sprites go in before the first frame ends.
    const maskMovies = new Map((masks || []).filter(m => m.movie).map(m => [m.url, m.movie]));
    const maskTags = maskMovies.size ? maskSprites(movie, maskMovies) : [];
    if (maskTags.length) {
      add(1, maskActions());
      masks.forEach((m, k) => {
        if (m.movie) add(Math.min(Math.max(m.frame, 1), Math.max(frames, 1)),
                         A.drop(A.call(A.get("_root"), "fwMask", A.lit(m.holder), A.lit(m.url), A.lit(m.duration),
                                       A.lit(k))));
      });
    }
    // Sound movies wait on their first frame until they are played; once:
    // a Stop (gotoAndStop(1)) comes back to that frame and stays there.
    if (autoPlay) add(1, ifNot(concat([A.get("fwStarted"), act(0x12)]), concat([setVar("fwStarted", 1), act(0x06)])));
    for (const {holder, url, from} of holders || []) {
      const first = placed.get(holder);
      if (first === undefined) continue;
      add(Math.min(Math.max(first, from || 1), Math.max(frames, 1)), loadActions([[holder, url]]));
    }
    const stopSet = new Set(stops || []);
    for (let f = 1; f <= frames; ++f) {
      if (stopSet.has(f)) add(f, concat([channel ? tell(channel, "fwStop", String(f)) : new Uint8Array(0), act(kStop)]));
      else if (f === frames && loop && frames > 1) add(f, concat([act(0x81, new Uint8Array([0, 0])), act(0x06)]));
      else if (f === frames) add(f, concat([channel ? tell(channel, "fwEnd", String(f)) : new Uint8Array(0), act(kStop)]));
    }
    const parts = [movie.header];
    let frame = 1;
    for (const {code, body} of movie.tags) {
      if ((code === 1 || code === 0) && maskTags.length && frame === 1) parts.push(...maskTags.splice(0));
      if ((code === 1 || code === 0) && actions.has(frame)) {
        parts.push(...tagBytes(12, concat([...actions.get(frame), new Uint8Array([0])])));
        actions.delete(frame);
      }
      parts.push(...tagBytes(code, body));
      if (code === 1) ++frame;
    }
    const body = concat(parts);
    const head = new Uint8Array(8);
    head.set(latin1("FWS"));
    head[3] = movie.version;
    new DataView(head.buffer).setUint32(4, 8 + body.length, true);
    return concat([head, body]);
  }

  // A picture movie cut to its crop: a rectangle (x, y, w, h in the movie's
  // pixels) on the lowest depth clips the depths above it.
  function croppedMovie(movie, crop) {
    let top = 0;
    for (const {code, body} of movie.tags)
      if (kDefineTags.has(code) && body.length >= 2) top = Math.max(top, body[0] | (body[1] << 8));
    const id = top + 1;
    if (id > 0xffff) return null;
    const shape = rectangleShape(id, crop.map(v => Math.round(v * 20)));
    // Depth 1 clips the depths up to 16000 (the timeline's own depths),
    // placed with the first frame after the movie's own definitions.
    const clip = new Uint8Array([0x42, 1, 0, id & 0xff, id >> 8, 0x80, 0x3e]);
    const parts = [movie.header];
    let clipped = false;
    for (const {code, body} of movie.tags) {
      if ((code === 1 || code === 0) && !clipped) {
        parts.push(...tagBytes(2, shape), ...tagBytes(26, clip));
        clipped = true;
      }
      parts.push(...tagBytes(code, shiftedDepth(code, body)));
    }
    const out = concat(parts);
    const head = new Uint8Array(8);
    head.set(latin1("FWS"));
    head[3] = movie.version;
    new DataView(head.buffer).setUint32(4, 8 + out.length, true);
    return concat([head, out]);
  }

  const kDefineTags = new Set([2, 6, 7, 10, 11, 13, 14, 20, 21, 22, 32, 33, 34, 35, 36, 37, 39, 46, 48, 60, 75, 83,
                               84, 87, 90, 91]);

  // Placements and removals one depth higher, over the clipping rectangle.
  function shiftedDepth(code, body) {
    const at = {4: 2, 5: 2, 26: 1, 28: 0, 70: 2}[code];
    if (at === undefined || body.length < at + 2) return body;
    const copy = body.slice();
    const depth = (copy[at] | (copy[at + 1] << 8)) + 1;
    copy[at] = depth & 0xff;
    copy[at + 1] = (depth >> 8) & 0xff;
    if (code === 26 && (copy[0] & 0x40)) {  // a clip depth moves along
      let pos = 3;
      if (copy[0] & 0x02) pos += 2;
      if (copy[0] & 0x04) pos += matrixSize(copy, pos);
      if (copy[0] & 0x08) pos += cxformSize(copy, pos);
      if (copy[0] & 0x10) pos += 2;
      if (copy[0] & 0x20) pos = copy.indexOf(0, pos) + 1;
      if (pos > 0 && pos + 2 <= copy.length) {
        const c = Math.min(0xffff, (copy[pos] | (copy[pos + 1] << 8)) + 1);
        copy[pos] = c & 0xff;
        copy[pos + 1] = c >> 8;
      }
    }
    return copy;
  }

  class BitWriter {
    constructor() { this.bytes = []; this.bit = 0; }
    put(value, n) {
      for (let i = n - 1; i >= 0; --i) {
        if (this.bit === 0) this.bytes.push(0);
        if ((value >>> i) & 1 || (value < 0 && i >= 31)) this.bytes[this.bytes.length - 1] |= 0x80 >> this.bit;
        this.bit = (this.bit + 1) & 7;
      }
    }
    signed(value, n) { this.put(value < 0 ? (value + 2 ** n) : value, n); }
    align() { this.bit = 0; }
  }

  function bitsFor(...values) {
    let n = 1;
    for (const v of values) while (v >= 2 ** (n - 1) || v < -(2 ** (n - 1))) ++n;
    return n;
  }

  // DefineShape: one filled rectangle [x, y, w, h] in twips.
  function rectangleShape(id, [x, y, w, h]) {
    const out = new BitWriter();
    const nb = bitsFor(x, x + w, y, y + h);
    out.put(nb, 5);
    for (const v of [x, x + w, y, y + h]) out.signed(v, nb);
    out.align();
    const head = [id & 0xff, id >> 8, ...out.bytes, 1, 0x00, 0, 0, 0, 0, 0x10];  // one solid fill, no line
    const rec = new BitWriter();
    const mb = bitsFor(x, y);
    rec.put(0, 1); rec.put(0b00011, 5);  // style change: move to, fill style 1
    rec.put(mb, 5); rec.signed(x, mb); rec.signed(y, mb);
    rec.put(1, 1);
    const edge = (dx, dy) => {
      const n = bitsFor(dx, dy);
      rec.put(1, 1); rec.put(1, 1); rec.put(Math.max(n, 2) - 2, 4);
      if (dx !== 0 && dy !== 0) {
        rec.put(1, 1); rec.signed(dx, Math.max(n, 2)); rec.signed(dy, Math.max(n, 2));
      } else {
        rec.put(0, 1); rec.put(dx === 0 ? 1 : 0, 1); rec.signed(dx === 0 ? dy : dx, Math.max(n, 2));
      }
    };
    edge(w, 0); edge(0, h); edge(-w, 0); edge(0, -h);
    rec.put(0, 6);
    return new Uint8Array([...head, ...rec.bytes]);
  }

  // ------------------------------------------------------------------- model

  const kControls = ["playpause", "nextslide", "prevslide", "slideindicator", "progressbar", "viewprogress",
                     "viewnotes", "muteaudio", "mutewithbackground", "audiosettings", "studentname",
                     "sessiontime", "exitbutton", "headshot", "togglemode"];
  const kDefaults = {
    playpause: [["Play", "Pause"], true, true], nextslide: [["Next Slide"], true, true],
    prevslide: [["Previous Slide"], true, true], slideindicator: [["Slide", "of"], true, false],
    progressbar: [[], true, true], viewprogress: [["View Progress", "Close Progress"], true, false],
    viewnotes: [["View Notes", "Close Notes"], true, false], muteaudio: [["Mute Audio", "Audio On"], true, true],
    mutewithbackground: [["View Audio Settings", "Close Audio Settings"], true, true],
    audiosettings: [["Audio Settings", "Mute Background", "Mute Narration"], true, false],
    studentname: [[], true, false], sessiontime: [["Time"], true, false], exitbutton: [["Exit"], false, false],
    headshot: [[], true, false], togglemode: [["Maximize View"], true, true]};

  // {mode: {control: {visible, labels}}} from the customizations, or the defaults.
  function readCustomizations(doc) {
    const modes = {};
    ["normal", "maximized"].forEach((mode, m) => {
      modes[mode] = {};
      for (const id of kControls) {
        const [labels, normal, maximized] = kDefaults[id];
        modes[mode][id] = {visible: m === 0 ? normal : maximized, labels: labels.slice()};
      }
    });
    modes.maximized.togglemode.labels = ["Minimize View"];
    const root = doc && doc.getElementsByTagName("customizations")[0];
    const windowModes = root && child(root, "windowModes");
    for (const wm of windowModes ? windowModes.children : []) {
      const mode = modes[wm.getAttribute("type")];
      if (wm.tagName !== "windowMode" || !mode) continue;
      for (const c of wm.children) {
        const control = mode[c.tagName];
        if (!control) continue;
        const v = c.getAttribute("visible");
        if (v === "true" || v === "false") control.visible = v === "true";
        control.labels = control.labels.map((l, i) => {
          const a = c.getAttribute("label" + (i + 1));
          return a === null ? l : decoded(a);
        });
      }
    }
    return modes;
  }

  // A title on one line: its line breaks become spaces.
  function oneLine(text) { return text.replace(/\s*[\r\n\v]+\s*/g, " ").trim(); }

  // The slides of the topics (or of the slide list) with their titles and
  // the scored interactions the topics name.
  function readSlideList(doc) {
    const root = doc.documentElement;
    const slides = [];
    const yes = (e, name) => /^(true|1)$/i.test(e.getAttribute(name) || "");
    const entry = s => {
      const smart = [];
      for (const o of child(s, "smartObjects") ? child(s, "smartObjects").children : []) {
        if (o.tagName !== "smartObject") continue;
        const weight = parseFloat(childText(o, "weight"));
        smart.push({id: o.getAttribute("id"), scored: yes(o, "scored"), required: yes(o, "required"),
                    visits: yes(o, "visitreporting"), weight: Number.isFinite(weight) && weight > 0 ? weight : 1});
      }
      return {file: s.getAttribute("fileName"), title: oneLine(decoded(childText(s, "title"))), smart,
              required: s.getAttribute("required") === null || yes(s, "required")};
    };
    const topics = child(root, "topics");
    for (const topic of topics ? topics.children : []) {
      for (const s of child(topic, "slides") ? child(topic, "slides").children : [])
        if (s.tagName === "slide" && s.getAttribute("fileName")) slides.push(entry(s));
    }
    if (!slides.length) {
      const list = child(root, "slides");
      for (const s of list ? list.children : [])
        if (s.tagName === "slide" && s.getAttribute("fileName")) slides.push(entry(s));
    }
    return slides;
  }

  // The rules of presentation.xml the status follows: the average mastery
  // score when it is active, and the status of a completed course without
  // scored interactions.
  function readRules(doc) {
    const rules = child(doc.documentElement, "rules");
    const average = child(rules, "averageQuizMasteryScore");
    const mastery = average && average.getAttribute("active") === "true" ? parseFloat(average.textContent) : NaN;
    const onComplete = (childText(rules, "onComplete") || "").trim();
    return {mastery: Number.isFinite(mastery) ? mastery : NaN,
            onComplete: onComplete === "passed" ? "passed" : "completed"};
  }

  // "n. Title" once: the converter's slide list numbers its titles itself.
  function numberedTitle(title, n) {
    if (!title) return n + ".";
    return /^\d+\.\s/.test(title) ? title : n + ". " + title;
  }

  // The background playlist: its tracks, the times it plays (0 for ever)
  // and its volume (a quarter of the percentage).
  function readPlaylist(doc) {
    const list = child(doc.documentElement, "playlist");
    const tracks = [];
    for (const t of list ? list.children : [])
      if (t.tagName === "track" && safeName(t.getAttribute("filename"))) tracks.push(t.getAttribute("filename"));
    const repeat = parseInt(list && list.getAttribute("repeat"), 10);
    const volume = parseInt(list && list.getAttribute("volume"), 10);
    return {tracks, times: Number.isFinite(repeat) && repeat >= 0 ? Math.max(1, repeat) : 0,
            volume: Number.isFinite(volume) ? Math.min(1, Math.max(0, volume / 25)) : 0.5};
  }

  // A name the course gives is used only as a file inside the course folder:
  // a relative path, without a scheme, drive, leading slash or backslash
  // (a UNC name) and without "..", also after its %-escapes are decoded
  // (the browser decodes "%2e%2e" into ".." as it resolves the address).
  function safeName(name) {
    if (!name || typeof name !== "string") return false;
    let plain = name;
    for (let i = 0; i < 3 && /%[0-9a-f]{2}/i.test(plain); ++i) {
      try {
        plain = decodeURIComponent(plain);
      } catch (e) {
        return false;
      }
    }
    return !/^[a-z][a-z0-9+.-]*:/i.test(plain) && !/^[\\/]/.test(plain) && !/^[a-z]:/i.test(plain) &&
           !/[\u0000-\u001f]/.test(plain) && !plain.split(/[\\/]/).some((part) => part === ".." || part === ".");
  }

  // ------------------------------------------------------------------ SCORM

  const lms = {api: null, status: "", score: "", start: Date.now()};
  // "slide:n" (the n-th interaction of the slide, from 0) -> {passed, score, weight}
  const results = new Map();

  function findApi(win) {
    for (let depth = 0; win && depth < 12; ++depth) {
      try {
        if (win.API) return win.API;
      } catch (e) {
        return null;
      }
      if (win.parent === win) break;
      win = win.parent;
    }
    return null;
  }

  function startLms() {
    const wanted = !window.fwPackage || window.fwPackage.lms !== "none";
    if (!wanted) return;
    lms.api = findApi(window) || (window.opener ? findApi(window.opener) : null);
    if (!lms.api) return;
    try {
      if (String(lms.api.LMSInitialize("")) !== "true") {
        lms.api = null;
        return;
      }
      const status = String(lms.api.LMSGetValue("cmi.core.lesson_status"));
      if (status !== "completed" && status !== "passed") lms.api.LMSSetValue("cmi.core.lesson_status", "incomplete");
      else lms.status = status;
      lms.api.LMSCommit("");
    } catch (e) {
      lms.api = null;
    }
  }

  // The lesson location on every slide, and the status as it stands.
  function reportLms(slide) {
    if (!lms.api) return;
    try {
      lms.api.LMSSetValue("cmi.core.lesson_location", String(slide));
      reportStatus();
      lms.api.LMSCommit("");
    } catch (e) {
      note(e);
    }
  }

  // A course is scored when it lists a scored interaction, or when an
  // interaction reports a result.
  function scoredCourse() {
    return results.size > 0 || !!(course && course.slides.some(s => s.smart.some(o => o.scored)));
  }

  // What the course has reached: the score (the mean of the scores
  // reported, weighted by the interactions' weights) and the status. A
  // scored course fails as soon as a result failed or the score is below
  // the mastery score (when the rules make one count), and passes once
  // every scored interaction has a result and none of that holds. A course
  // without scored interactions completes (as its rules' onComplete says)
  // once every required slide was shown and every required interaction
  // passed (or, reporting visits, was seen). Until then it is incomplete.
  function courseStatus() {
    const listed = [];
    course.slides.forEach((s, i) => s.smart.forEach((o, n) => listed.push({slide: i + 1, n, info: o})));
    const resultOf = o => results.get(o.slide + ":" + o.n);
    const reported = [...results.values()];
    let sum = 0, weights = 0;
    for (const r of reported) {
      if (!Number.isFinite(r.score)) continue;
      sum += r.score * r.weight;
      weights += r.weight;
    }
    const score = weights > 0 ? sum / weights : NaN;
    const seen = new Set(state.history.map(h => h.slide));
    if (scoredCourse()) {
      const mastery = course.rules.mastery;
      if (reported.some(r => !r.passed) || (Number.isFinite(mastery) && score < mastery))
        return {score, status: "failed"};
      const decided = reported.length && listed.every(o => !o.info.scored || resultOf(o));
      return {score, status: decided ? "passed" : "incomplete"};
    }
    const slidesDone = course.slides.every((s, i) => !s.required || seen.has(i + 1));
    const answered = listed.every(o => !o.info.required || (resultOf(o) && resultOf(o).passed) ||
                                       (o.info.visits && seen.has(o.slide)));
    return {score, status: slidesDone && answered ? course.rules.onComplete : "incomplete"};
  }

  // The score and the status, each sent when it changes.
  function reportStatus() {
    const {score, status} = courseStatus();
    state.lmsStatus = status;
    if (!lms.api) return;
    const raw = Number.isFinite(score) ? String(Math.round(score)) : "";
    if (raw && raw !== lms.score) {
      lms.api.LMSSetValue("cmi.core.score.raw", raw);
      lms.score = raw;
    }
    if (status !== "incomplete" && status !== lms.status) {
      lms.api.LMSSetValue("cmi.core.lesson_status", status);
      lms.status = status;
    }
  }

  // An interaction's result reaches the LMS at once.
  function reportResult() {
    if (!lms.api) return;
    try {
      reportStatus();
      lms.api.LMSCommit("");
    } catch (e) {
      note(e);
    }
  }

  function sessionTime() {
    const s = Math.floor((Date.now() - lms.start) / 1000);
    const two = (n) => String(n).padStart(2, "0");
    return two(Math.floor(s / 3600)) + ":" + two(Math.floor(s / 60) % 60) + ":" + two(s % 60);
  }

  function finishLms() {
    if (!lms.api) return;
    try {
      lms.api.LMSSetValue("cmi.core.session_time", sessionTime());
      lms.api.LMSCommit("");
      lms.api.LMSFinish("");
    } catch (e) {
      note(e);
    }
    lms.api = null;
  }

  function studentName() {
    try {
      return lms.api ? String(lms.api.LMSGetValue("cmi.core.student_name")) : "";
    } catch (e) {
      return "";
    }
  }

  // ------------------------------------------------------------------ player

  // The converter draws every slide into this area at the top left of its
  // movies (16520 x 12400 twips); the stage shows the area alone.
  const kSlideArea = {width: 800, height: 600};
  const kMovieSize = {width: 826, height: 620};

  const ui = {};
  let course = null;  // {title, mode, slides, customizations, headshot, playlist}
  let ruffle = null;
  let playToken = 0;
  let paused = false;
  const audio = {all: false, background: false, narration: false};
  let narrationPlayer = null;
  let background = null;  // {player, track, plays}
  let current = null;  // the slide playing: {k, parts, part, stopped, media, smart}

  function $(id) { return document.getElementById(id); }

  function label(id, i) {
    const c = course.customizations[course.mode][id];
    return (c && c.labels[i]) || kDefaults[id][0][i] || "";
  }

  function applyMode() {
    document.body.className = "mode-" + course.mode;
    for (const id of kControls) {
      const c = course.customizations[course.mode][id];
      for (const e of document.querySelectorAll("[data-control=\"" + id + "\"]")) e.hidden = !c.visible;
    }
    ui.prev.textContent = label("prevslide", 0);
    ui.next.textContent = label("nextslide", 0);
    ui.toggle.textContent = label("togglemode", 0);
    ui.exit.textContent = label("exitbutton", 0);
    ui.audioTitle.textContent = label("audiosettings", 0);
    ui.muteBackgroundLabel.textContent = label("audiosettings", 1);
    ui.muteNarrationLabel.textContent = label("audiosettings", 2);
    ui.timeLabel.textContent = label("sessiontime", 0);
    refreshToggles();
    refreshIndicator();
    layoutStage();
  }

  function refreshToggles() {
    ui.playpause.textContent = label("playpause", paused ? 0 : 1);
    ui.mute.textContent = label("muteaudio", audio.all ? 1 : 0);
    ui.muteBackground.checked = audio.background;
    ui.muteNarration.checked = audio.narration;
    ui.progressButton.textContent = label("viewprogress", ui.progress.hidden ? 0 : 1);
    ui.notesButton.textContent = label("viewnotes", ui.notes.hidden ? 0 : 1);
    ui.audioButton.textContent = label("mutewithbackground", ui.audio.hidden ? 0 : 1);
  }

  function refreshIndicator() {
    ui.indicator.textContent = label("slideindicator", 0) + " " + state.slide + " " + label("slideindicator", 1) +
                               " " + state.count;
    ui.bar.style.width = (state.count ? 100 * state.slide / state.count : 0) + "%";
    ui.prev.disabled = state.slide <= 1;
    ui.next.disabled = state.slide >= state.count && !(current && current.stopped && !current.stopped.end);
    for (const [i, item] of Array.from(ui.progressList.children).entries())
      item.classList.toggle("current", i + 1 === state.slide);
  }

  // The stage keeps the slide area's proportions inside its space; the
  // movie is larger by the margin the converter leaves right and below,
  // which the stage cuts off.
  function layoutStage() {
    const area = ui.area.getBoundingClientRect();
    const {width: w, height: h} = kSlideArea;
    const scale = Math.max(0, Math.min(area.width / w, area.height / h));
    ui.stage.style.width = Math.floor(w * scale) + "px";
    ui.stage.style.height = Math.floor(h * scale) + "px";
    ui.stage.style.setProperty("--movie-width", (100 * kMovieSize.width / w) + "%");
    ui.stage.style.setProperty("--movie-height", (100 * kMovieSize.height / h) + "%");
  }

  function volumes() {
    return {slide: audio.all ? 0 : 1, narration: audio.all || audio.narration ? 0 : 1,
            background: audio.all || audio.background ? 0 : (course ? course.playlist.volume : 0.5)};
  }

  function applyVolumes() {
    const v = volumes();
    if (ruffle) ruffle.volume = v.slide;
    if (narrationPlayer) narrationPlayer.volume = v.narration;
    if (background) background.player.volume = v.background;
    state.audio = Object.assign({}, audio, {volumes: v});
    try {
      sessionStorage.setItem("fwAudio", JSON.stringify(audio));
    } catch (e) {
      // a page without storage keeps the settings for its own life
    }
  }

  function newRuffle(holder, id) {
    const player = window.RufflePlayer.newest().createPlayer();
    player.id = id;
    // Where the browser draws without a graphics card the emulator lays a
    // notice over the stage at the first mouse-over, which takes the
    // learner's clicks away from the slide's buttons: it stays hidden.
    if (player.shadowRoot) {
      const style = document.createElement("style");
      style.textContent = "#hardware-acceleration-modal { display: none !important; }";
      player.shadowRoot.appendChild(style);
    }
    holder.replaceChildren(player);
    return player;
  }

  async function loadInto(player, bytes, name, volume) {
    player.volume = volume;
    const loaded = new Promise(resolve => player.addEventListener("loadeddata", resolve, {once: true}));
    await player.ruffle().load({data: bytes.buffer, swfFileName: name, base: pageFolder,
                                allowNetworking: "internal", allowScriptAccess: true});
    await loaded;
    player.volume = volume;
  }

  function call(player, name, ...args) {
    try {
      return player && typeof player[name] === "function" ? player[name](...args) : undefined;
    } catch (e) {
      note("the movie did not answer " + name + ": " + (e && e.message || e));
      return undefined;
    }
  }

  // The slide description: parts with their narration, holders with their
  // movies (cropped pictures cut to their crop), media and interactions,
  // and the frames where the slide stops or an object starts.
  function readSlide(doc) {
    const root = doc.documentElement;
    const parts = [];
    for (const p of child(root, "parts") ? child(root, "parts").children : []) {
      if (p.tagName !== "part" || !safeName(p.getAttribute("fileName"))) continue;
      const n = child(p, "naration");
      parts.push({file: p.getAttribute("fileName"), frames: parseInt(p.getAttribute("totalFrames"), 10) || 0,
                  narration: n && safeName(n.getAttribute("fileName")) ? n.getAttribute("fileName") : ""});
    }
    const stops = new Set(), starts = new Map(), maskEntries = [];
    for (const f of child(root, "frames") ? child(root, "frames").children : []) {
      const number = parseInt((f.getAttribute("id") || "").replace(/^f/, ""), 10);
      if (f.tagName !== "frame" || !(number > 0)) continue;
      if (f.getAttribute("stop") === "true") stops.add(number);
      for (const o of f.children) {
        if (o.tagName === "mask") {
          maskEntries.push({frame: number, object: o.getAttribute("objectID"), name: o.getAttribute("name") || "",
                            duration: parseInt(o.getAttribute("duration"), 10)});
        } else if (o.getAttribute("objectID") && !starts.has(o.getAttribute("objectID"))) {
          starts.set(o.getAttribute("objectID"), number);
        }
      }
    }
    const holders = [], media = [], smart = [], holderOf = new Map();
    for (const kind of ["objects", "independentObjects", "externalObjects", "smartObjects"]) {
      for (const e of child(root, kind) ? child(root, kind).children : []) {
        const holder = e.getAttribute("holderName"), file = e.getAttribute("fileName"), id = e.getAttribute("id");
        if (!holder || !safeName(file)) continue;
        if (e.tagName === "object") holderOf.set(id, holder);
        let url = file;
        const crop = ["cropX", "cropY", "cropWidth", "cropHeight"].map(a => parseFloat(e.getAttribute(a)));
        const loop = e.getAttribute("loop") === "true";
        if (crop.every(Number.isFinite) && crop[2] > 0 && crop[3] > 0) url += "?fwcrop=" + crop.join(",");
        else if (e.tagName === "independent" && starts.has(id)) url += "?fwplay=1" + (loop ? "&fwloop=1" : "");
        holders.push({holder, url, start: starts.get(id) || 1});
        if (e.tagName === "independent")
          media.push({id, holder, type: e.getAttribute("controlType") || "audio", loop: e.getAttribute("loop") === "true"});
        if (e.tagName === "smart")
          smart.push({id, holder, pass: parseInt(e.getAttribute("passSlideIndex"), 10),
                      fail: parseInt(e.getAttribute("failSlideIndex"), 10)});
      }
    }
    // A mask plays over the holder of the object it names, from the frame
    // it is listed in, for its frames.
    const masks = maskEntries.filter(m => holderOf.has(m.object) && m.duration > 0 && safeName(m.name + ".swf"))
                             .map(m => ({frame: m.frame, holder: holderOf.get(m.object), url: m.name + ".swf",
                                         duration: m.duration}));
    return {parts, stops, holders, media, smart, masks, notes: decoded(childText(root, "notes"))};
  }

  function stopAll() {
    ++playToken;
    if (narrationPlayer) narrationPlayer.remove();
    narrationPlayer = null;
  }

  async function showSlide(k) {
    if (!course || k < 1 || k > state.count) return;
    stopAll();
    const token = playToken;
    current = null;
    state.slide = k;
    state.phase = "loading";
    state.stopped = null;
    state.history.push({slide: k, shown: Date.now(), playing: 0});
    if (state.history.length > 100) state.history.shift();
    refreshIndicator();
    reportLms(k);
    const entry = course.slides[k - 1];
    try {
      if (!safeName(entry.file)) throw new Error("a slide names the file " + entry.file);
      const slide = readSlide(await readXml(entry.file));
      if (token !== playToken) return;
      ui.notesText.textContent = slide.notes;
      if (!slide.parts.length) throw new Error("slide " + k + " has no movie");
      current = Object.assign(slide, {k, part: 0, stopped: null, offsets: []});
      let offset = 0;
      for (const p of slide.parts) {
        current.offsets.push(offset);
        offset += p.frames;
      }
      buildMedia(slide.media);
      await playPart(token, 0);
    } catch (e) {
      if (token !== playToken) return;
      state.phase = "error";
      state.error = String(e && e.message || e);
      note(state.error);
      ui.message.textContent = state.error;
      ui.message.hidden = false;
    }
  }

  // A part: its movie with the holders' loads and the slide's stops (the
  // frames of the slide count on through its parts), and its narration in
  // a player of its own started with it.
  async function playPart(token, p) {
    const part = current.parts[p];
    const movie = await readSwf(await webLinksThroughPage(await readFile(part.file)));
    if (token !== playToken) return;
    const first = current.offsets[p], count = movie.tags.filter(t => t.code === 1).length;
    const stops = [...current.stops].filter(f => f > first && f <= first + count).map(f => f - first);
    const holders = current.holders.filter(h => h.start <= first + count)
                           .map(h => ({holder: h.holder, url: h.url, from: Math.max(1, h.start - first)}));
    const channel = "s" + token + "p" + p;
    for (const name of [...channels.keys()]) if (name.startsWith("s")) channels.delete(name);
    channels.set(channel, {queue: [], command: (c, a) => movieCommand(token, c, a)});
    const masks = current.masks.filter(m => m.frame > first && m.frame <= first + count)
                               .map(m => Object.assign({}, m, {frame: m.frame - first}));
    const maskMovies = new Map();
    for (const m of masks) {
      try {
        if (!maskMovies.has(m.url)) maskMovies.set(m.url, await readSwf(await readFile(m.url)));
        m.movie = maskMovies.get(m.url);
      } catch (e) {
        note("mask " + m.url + ": " + (e && e.message || e));
      }
    }
    const bytes = preparedMovie(movie, holders, stops, channel, false, false, masks);
    let narration = null;
    if (part.narration) {
      try {
        narration = preparedMovie(await readSwf(await readFile(part.narration)), [], [], "", true);
      } catch (e) {
        note("narration " + part.narration + ": " + (e && e.message || e));
      }
    }
    if (token !== playToken) return;
    current.part = p;
    current.channel = channel;
    current.stopped = null;
    state.part = p;
    state.stopped = null;
    const v = volumes();
    ruffle = newRuffle(ui.stage, "movie");
    ruffle.onFSCommand = (command, args) => movieCommand(token, command, args);
    const loads = [loadInto(ruffle, bytes, part.file, v.slide)];
    if (narration) {
      narrationPlayer = newRuffle(ui.narration, "narration");
      loads.push(loadInto(narrationPlayer, narration, part.narration, v.narration));
      state.narration = part.narration;
    } else {
      if (narrationPlayer) narrationPlayer.remove();
      narrationPlayer = null;
      state.narration = "";
    }
    await Promise.all(loads);
    if (token !== playToken) return;
    if (paused) {
      call(ruffle.ruffle(), "pause");
      if (narrationPlayer) call(narrationPlayer.ruffle(), "pause");
    }
    state.phase = "playing";
    // A part that runs to its end without a stop moves on at its time even
    // when the emulator falls behind the movie's frame rate.
    if (!stops.length) watchEnd(token, p, 1000 * count / movie.rate);
    const seen = state.history[state.history.length - 1];
    if (p === 0 && seen && seen.slide === current.k && !seen.playing) seen.playing = Date.now();
    ui.message.hidden = true;
  }

  let endWatch = null;

  function watchEnd(token, p, ms) {
    if (endWatch) clearInterval(endWatch);
    let played = 0, last = Date.now();
    endWatch = setInterval(() => {
      const now = Date.now();
      if (!paused) played += now - last;
      last = now;
      if (token !== playToken || !current || current.part !== p) {
        clearInterval(endWatch);
        endWatch = null;
      } else if (played >= ms + 250) {
        clearInterval(endWatch);
        endWatch = null;
        movieCommand(token, "fwEnd", "");
      }
    }, 100);
  }

  // The commands the prepared movies and the interactions send.
  function movieCommand(token, command, args) {
    if (token !== playToken || !current) return;
    const text = String(args || "");
    if (command === "fwStop") {
      const frame = parseInt(text, 10);
      const part = current.parts[current.part];
      const last = current.part + 1 >= current.parts.length;
      current.stopped = {frame: current.offsets[current.part] + frame,
                         end: last && frame >= (part.frames || frame), partEnd: frame >= (part.frames || frame)};
      state.stopped = current.stopped;
      refreshIndicator();
    } else if (command === "fwEnd") {
      if (current.ending === current.part) return;  // told by the movie and by the clock
      current.ending = current.part;
      state.ended = Date.now();
      if (current.part + 1 < current.parts.length) playPart(token, current.part + 1).catch(failed);
      else if (current.k < state.count) showSlide(current.k + 1);
      else {
        current.stopped = {frame: 0, end: true, partEnd: true};
        state.stopped = current.stopped;
      }
    } else if (command === "xoResult" || command === "xoResults") {
      interactionResult(text);
    } else if (kLinkMethods.includes(command) || command === "fwWeb") {
      followLink(command, text);
    } else if (command === "xoAnswer" || command === "xoOpen" || command === "xoState") {
      interactionRequest(command, text);
    }
  }

  // A link button's call on the hyperlinks object, or a web link: slides by
  // the course's numbers (the course lists its slide n, hidden slides left
  // out, in the file slide_<n>.xml), files of the course folder in a new
  // window, and web and mail addresses in a new window; anything else
  // opens nothing.
  function followLink(method, argument) {
    state.links.push({method, argument});
    if (state.links.length > 50) state.links.shift();
    if (method === "goToSlide") {
      const n = parseInt(argument, 10);
      const k = course.slides.findIndex(s => s.file === "slide_" + n + ".xml");
      if (k >= 0) showSlide(k + 1);
      else note("no slide " + argument + " to go to");
    } else if (method === "goToNextSlide") {
      showSlide(state.slide + 1);
    } else if (method === "goToPreviousSlide") {
      showSlide(state.slide - 1);
    } else if (method === "goToPreviousViewed") {
      const seen = state.history.map(h => h.slide).filter(k => k !== state.slide);
      if (seen.length) showSlide(seen[seen.length - 1]);
    } else if (method === "goToEnd") {
      exitCourse();
    } else if (method === "getFile") {
      const name = argument.replace(/\\/g, "/").split("#")[0];
      if (safeName(name)) openWindow(new URL(name, pageFolder).href);
      else note("the link names a file outside the course: " + argument);
    } else {
      let address = null;
      try {
        address = new URL(argument);
      } catch (e) {
        // not an address
      }
      if (address && ["http:", "https:", "mailto:"].includes(address.protocol)) openWindow(address.href);
      else note("the link opens nothing: " + argument);
    }
  }

  function openWindow(href) {
    state.opened.push(href);
    window.open(href, "_blank", "noopener");
  }

  function failed(e) {
    state.phase = "error";
    state.error = String(e && e.message || e);
    note(state.error);
  }

  // "passed" or "failed", then optionally a comma and the score (and the
  // interaction's id when the slide holds several). The pass and fail
  // slides are numbered in the course's order, as its progress list shows
  // them.
  function interactionResult(text) {
    const [verdict, scoreText, idText] = text.split(/[,;|]/).map(t => t.trim());
    const passed = /^(passed|pass|true|1)$/i.test(verdict || "");
    const found = current.smart.findIndex(o => o.id === idText);
    const n = found >= 0 ? found : 0;
    const object = current.smart[n] || {id: "", pass: -1, fail: -1};
    const listed = course.slides[current.k - 1].smart[n];
    const score = parseFloat(scoreText);
    results.set(current.k + ":" + n, {passed, score, weight: listed ? listed.weight : 1});
    state.results = [...results.entries()];
    reportResult();
    const target = passed ? object.pass : object.fail;
    if (Number.isFinite(target) && target > 0 && target <= state.count) showSlide(target);
  }

  // ---------------------------------------- answers and pages of interactions
  // The Interactions Library's movies report each answer with
  // "xoAnswer" <id>,<n>,<type>,<response>,<result>,<weight> (id and response
  // escaped): it becomes one of the LMS's cmi.interactions. The on-demand
  // viewer asks for a page with "xoOpen" <path or web address>: a web
  // address, or a file inside the course folder, opens in a window of its
  // own; anything else is refused. "xoState" tells what a movie shows (its
  // facts and where its controls lie): it is kept as the player's
  // "interaction"; while its fact "typing" is "1" the learner types into
  // the movie and the keys are not the player's.
  let answerCount = 0;
  let interactionToken = -1;

  function interactionRequest(command, text) {
    if (command === "xoState") {
      state.interaction = Object.fromEntries(new URLSearchParams(text));
      interactionToken = playToken;
      return;
    }
    if (command === "xoOpen") {
      const web = /^https?:\/\//i.test(text);
      if (!web && !safeName(text)) return note("refused to open " + text);
      const url = web ? text : new URL(text, pageFolder).href;
      state.opened = (state.opened || []).concat([url]);
      window.open(url, "_blank", "noopener");
      return;
    }
    const [id, n, type, response, result, weight] = text.split(",").map(t => decoded(t));
    const object = current.smart.find(o => o.id === id) || current.smart[0] || {id: ""};
    const name = ((object.id || "so") + "_s" + current.k + "_q" + (parseInt(n, 10) || 0)).replace(/[^A-Za-z0-9_-]/g, "_");
    const answer = {id: name, type: type || "choice", response: String(response || "").slice(0, 255),
                    result: result || "neutral", weight: weight || "0"};
    state.answers = (state.answers || []).concat([answer]);
    if (!lms.api) return;
    try {
      const at = "cmi.interactions." + answerCount++ + ".";
      lms.api.LMSSetValue(at + "id", answer.id);
      lms.api.LMSSetValue(at + "type", answer.type);
      lms.api.LMSSetValue(at + "student_response", answer.response);
      lms.api.LMSSetValue(at + "result", answer.result);
      lms.api.LMSSetValue(at + "weighting", answer.weight);
      lms.api.LMSCommit("");
    } catch (e) {
      note(e);
    }
  }

  function typingInInteraction() {
    return interactionToken === playToken && !!state.interaction && state.interaction.typing === "1";
  }

  function send(answer) {
    const channel = current && channels.get(current.channel);
    if (channel) channel.queue.push(answer);
  }

  // Forward: on from a stop inside the slide, else the next slide.
  function forward() {
    if (!current) return showSlide(state.slide + 1);
    const stopped = current.stopped;
    if (stopped && !stopped.partEnd) {
      current.stopped = null;
      state.stopped = null;
      send("fwGo=1");
      refreshIndicator();
      return;
    }
    if (stopped && stopped.partEnd && current.part + 1 < current.parts.length) {
      playPart(playToken, current.part + 1).catch(failed);
      return;
    }
    showSlide(state.slide + 1);
  }

  function togglePause() {
    paused = !paused;
    for (const player of [ruffle, narrationPlayer]) {
      if (!player) continue;
      try {
        if (paused) player.ruffle().pause();
        else player.ruffle().play();
      } catch (e) {
        note(e);
      }
    }
    refreshToggles();
  }

  // One row of buttons for each media holder (a description may list a
  // holder twice).
  function buildMedia(media) {
    ui.media.replaceChildren();
    ui.media.hidden = !media.length;
    const holders = new Set();
    for (const m of media) {
      if (holders.has(m.holder)) continue;
      holders.add(m.holder);
      const row = document.createElement("div");
      row.className = "media " + m.type;
      for (const [text, method] of [["Play", "play"], ["Pause", "stop"], ["Stop", "gotoAndStop"]]) {
        const b = document.createElement("button");
        b.type = "button";
        b.textContent = text;
        b.dataset.holder = m.holder;
        b.addEventListener("click", () => send("fwDo=" + method + "&fwHolder=" + encodeURIComponent(m.holder)));
        row.appendChild(b);
      }
      ui.media.appendChild(row);
    }
  }

  // Background audio: the playlist's tracks one after another in a player
  // of their own, the whole list as many times as it says (0: for ever).
  async function playBackground(index, round) {
    const list = course.playlist;
    if (!list.tracks.length) return;
    if (index >= list.tracks.length) {
      if (list.times && round + 1 >= list.times) {
        state.background = "";
        return;
      }
      index = 0;
      ++round;
    }
    try {
      const movie = await readSwf(await readFile(list.tracks[index]));
      channels.set("bg", {queue: [], command: c => {
        if (c === "fwEnd") playBackground(index + 1, round);
      }});
      const bytes = preparedMovie(movie, [], [], "bg", true);
      const player = background ? background.player : newRuffle(ui.background, "background");
      background = {player, track: index, round};
      await loadInto(player, bytes, list.tracks[index], volumes().background);
      state.background = list.tracks[index];
    } catch (e) {
      note("background audio: " + (e && e.message || e));
    }
  }

  // The learner leaves: the LMS hears the session's end, and a window the
  // course was opened in closes.
  function exitCourse() {
    finishLms();
    window.close();
  }

  function togglePanel(panel) {
    const allowed = panel !== ui.audio || course.customizations[course.mode].audiosettings.visible;
    panel.hidden = !panel.hidden || !allowed;
    refreshToggles();
    layoutStage();
  }

  function buildProgress() {
    ui.progressList.replaceChildren();
    course.slides.forEach((s, i) => {
      const item = document.createElement("li");
      item.textContent = numberedTitle(s.title, i + 1);
      item.addEventListener("click", () => showSlide(i + 1));
      ui.progressList.appendChild(item);
    });
  }

  function onKey(e) {
    if (e.altKey || e.ctrlKey || e.metaKey || !course) return;
    const t = e.target;
    if (t && (t.tagName === "INPUT" || t.tagName === "TEXTAREA" || t.isContentEditable)) return;
    if (typingInInteraction()) return;
    if (["ArrowRight", "ArrowDown", "PageDown", " ", "Spacebar", "Enter", "n", "N"].includes(e.key)) {
      if (t && t.tagName === "BUTTON" && (e.key === " " || e.key === "Enter")) return;
      e.preventDefault();
      forward();
    } else if (["ArrowLeft", "ArrowUp", "PageUp", "Backspace", "p", "P"].includes(e.key)) {
      e.preventDefault();
      showSlide(state.slide - 1);
    } else if (e.key === "Home") {
      e.preventDefault();
      showSlide(1);
    } else if (e.key === "End") {
      e.preventDefault();
      showSlide(state.count);
    }
  }

  async function start() {
    for (const id of ["area", "stage", "prev", "next", "indicator", "bar", "playpause", "mute", "toggle", "exit",
                      "progress", "progressList", "progressButton", "notes", "notesText", "notesButton", "audio",
                      "audioButton", "audioTitle", "muteBackgroundLabel", "muteNarrationLabel", "timeLabel", "time",
                      "student", "headshot", "title", "message", "logo", "muteBackground", "muteNarration", "media",
                      "narration", "background"])
      ui[id] = $(id);
    try {
      if (!window.RufflePlayer || !window.RufflePlayer.newest)
        throw new Error("The Flash player emulator is missing from the course folder.");
      let app = null;
      try {
        app = await readXml("application.xml");
      } catch (e) {
        note(e);
      }
      const presentation = await readXml("presentation.xml");
      const root = presentation.documentElement;
      const windowMode = child(root, "windowMode");
      const headshotInfo = child(child(root, "headshot"), "headshotinfo");
      const headshot = child(headshotInfo, "img");
      course = {
        title: oneLine(decoded(childText(root, "courseTitle")) || decoded(childText(root, "title"))),
        mode: windowMode && windowMode.getAttribute("type") === "maximized" ? "maximized" : "normal",
        slides: readSlideList(presentation),
        customizations: readCustomizations(app),
        headshot: headshot ? decoded(headshot.getAttribute("url")) : "",
        playlist: readPlaylist(presentation),
        rules: readRules(presentation),
      };
      const headshotText = oneLine(decoded(childText(headshotInfo, "text")));
      ui.headshot.alt = ui.headshot.title = headshotText;
      try {
        Object.assign(audio, JSON.parse(sessionStorage.getItem("fwAudio") || "{}"));
      } catch (e) {
        // no stored settings
      }
      document.title = course.title || document.title;
      ui.title.textContent = course.title;
      state.count = course.slides.length;
      if (course.headshot && safeName(course.headshot)) ui.headshot.src = course.headshot;
      const logo = child(root, "logo") ? decoded(child(root, "logo").getAttribute("fileName")) : "";
      if (logo && safeName(logo)) {
        ui.logo.src = logo;
        ui.logo.hidden = false;
      }
      const colour = child(root, "colors") ? child(root, "colors").getAttribute("bgcolor") : "";
      if (colour && /^(#|0x)?[0-9a-f]{6}$/i.test(colour)) ui.area.style.background = "#" + colour.slice(-6);
      startLms();
      ui.student.textContent = studentName();
      buildProgress();
      ui.prev.addEventListener("click", () => showSlide(state.slide - 1));
      ui.next.addEventListener("click", forward);
      ui.playpause.addEventListener("click", togglePause);
      ui.mute.addEventListener("click", () => {
        audio.all = !audio.all;
        applyVolumes();
        refreshToggles();
      });
      ui.muteBackground.addEventListener("change", () => {
        audio.background = ui.muteBackground.checked;
        applyVolumes();
      });
      ui.muteNarration.addEventListener("change", () => {
        audio.narration = ui.muteNarration.checked;
        applyVolumes();
      });
      ui.progressButton.addEventListener("click", () => togglePanel(ui.progress));
      ui.notesButton.addEventListener("click", () => togglePanel(ui.notes));
      ui.audioButton.addEventListener("click", () => togglePanel(ui.audio));
      ui.toggle.addEventListener("click", () => {
        course.mode = course.mode === "normal" ? "maximized" : "normal";
        applyMode();
      });
      ui.exit.addEventListener("click", exitCourse);
      window.addEventListener("resize", layoutStage);
      window.addEventListener("pagehide", finishLms);
      document.addEventListener("keydown", onKey);
      setInterval(() => { ui.time.textContent = sessionTime(); }, 1000);
      applyMode();
      applyVolumes();
      if (!state.count) throw new Error("The course has no slides.");
      state.phase = "ready";
      playBackground(0, 0);
      await showSlide(1);
    } catch (e) {
      state.phase = "error";
      state.error = String(e && e.message || e);
      ui.message.textContent = state.error;
      ui.message.hidden = false;
    }
  }

  window.RufflePlayer = window.RufflePlayer || {};
  window.RufflePlayer.config = {
    autoplay: "on", unmuteOverlay: "hidden", splashScreen: false, letterbox: "off", contextMenu: "off",
    showSwfDownload: false, warnOnUnsupportedContent: false, polyfills: false, openUrlMode: "confirm",
    allowNetworking: "internal", allowScriptAccess: true, base: pageFolder, logLevel: "error"};
  window.addEventListener("error", e => note(e.message));
  window.addEventListener("DOMContentLoaded", start);
  window.fwPlayerControl = {show: showSlide, forward, readSwf, preparedMovie, croppedMovie, placedNames,
                            readCustomizations, readSlideList, numberedTitle, safeName};
})();
