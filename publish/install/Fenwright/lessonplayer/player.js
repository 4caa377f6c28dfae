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
  const state = {phase: "loading", slide: 0, count: 0, error: "", log: []};
  window.fwPlayer = state;

  // The emulator's own warnings and errors go to the player's log too.
  for (const level of ["warn", "error"]) {
    const original = console[level].bind(console);
    console[level] = (...args) => {
      note(level + ": " + args.map(String).join(" "));
      original(...args);
    };
  }

  window.fwFile = function (name, base64) { given.set(String(name), String(base64)); };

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
  async function readFile(name) {
    if (!fromDisk) {
      const response = await fetch(new URL(name, pageFolder).href);
      if (!response.ok) throw new Error("cannot read " + name + " (" + response.status + ")");
      return new Uint8Array(await response.arrayBuffer());
    }
    if (!given.has(name)) await loadScript(name.split("/").map(encodeURIComponent).join("/") + ".js");
    if (!given.has(name)) throw new Error("cannot read " + name);
    const bytes = decodeBase64(given.get(name));
    given.delete(name);
    return bytes;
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
  if (fromDisk) {
    const original = window.fetch.bind(window);
    window.fetch = function (input, init) {
      let url;
      try {
        url = new URL(input instanceof Request ? input.url : String(input), location.href);
      } catch (e) {
        return original(input, init);
      }
      if (url.protocol !== "file:" || !url.href.startsWith(pageFolder)) return original(input, init);
      const name = decodeURIComponent(url.href.slice(pageFolder.length).split(/[?#]/)[0]);
      return readFile(name).then(bytes => {
        const ext = name.slice(name.lastIndexOf(".") + 1).toLowerCase();
        const response = new Response(bytes, {status: 200,
                                              headers: {"Content-Type": kTypes[ext] || "application/octet-stream"}});
        Object.defineProperty(response, "url", {value: url.href});
        return response;
      });
    };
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

  // loadMovie(url, target): push url, push target, GetURL2 with its load-target flag.
  function loadActions(loads) {
    const parts = [];
    for (const [target, url] of loads) {
      for (const text of [url, target]) {
        const payload = concat([new Uint8Array([0]), latin1(text), new Uint8Array([0])]);
        parts.push(new Uint8Array([0x96, payload.length & 0xff, payload.length >> 8]), payload);
      }
      parts.push(new Uint8Array([0x9a, 0x01, 0x00, 0x40]));
    }
    return concat(parts);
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

  // The part movie with the loads of the slide's objects on the frames that
  // first place their holders, and a stop on its last frame.
  function preparedMovie(movie, holders) {
    const placed = placedNames(movie);
    const actions = new Map();
    for (const [holder, file] of holders) {
      const frame = placed.get(holder);
      if (frame === undefined) continue;
      if (!actions.has(frame)) actions.set(frame, []);
      actions.get(frame).push([holder, file]);
    }
    const frames = movie.tags.filter(t => t.code === 1).length;
    const parts = [movie.header];
    let frame = 1;
    for (const {code, body} of movie.tags) {
      if (code === 1 || code === 0) {
        let doAction = actions.has(frame) ? loadActions(actions.get(frame)) : new Uint8Array(0);
        if (code === 1 && frame === frames) doAction = concat([doAction, new Uint8Array([0x07])]);
        if (doAction.length) parts.push(...tagBytes(12, concat([doAction, new Uint8Array([0])])));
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

  function readSlideList(doc) {
    const root = doc.documentElement;
    const slides = [];
    const topics = child(root, "topics");
    for (const topic of topics ? topics.children : []) {
      for (const s of child(topic, "slides") ? child(topic, "slides").children : [])
        if (s.tagName === "slide" && s.getAttribute("fileName"))
          slides.push({file: s.getAttribute("fileName"), title: decoded(childText(s, "title"))});
    }
    if (!slides.length) {
      const list = child(root, "slides");
      for (const s of list ? list.children : [])
        if (s.tagName === "slide" && s.getAttribute("fileName"))
          slides.push({file: s.getAttribute("fileName"), title: decoded(childText(s, "title"))});
    }
    return slides;
  }

  // A name the course gives is used only as a file inside the course folder.
  function safeName(name) {
    return !!name && !/^[a-z][a-z0-9+.-]*:/i.test(name) && !name.startsWith("/") &&
           !name.split(/[\\/]/).includes("..");
  }

  // ------------------------------------------------------------------ SCORM

  const lms = {api: null, done: false, start: Date.now()};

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
      lms.api.LMSCommit("");
    } catch (e) {
      lms.api = null;
    }
  }

  function reportLms(slide, count) {
    if (!lms.api) return;
    try {
      lms.api.LMSSetValue("cmi.core.lesson_location", String(slide));
      if (slide === count && !lms.done) {
        lms.api.LMSSetValue("cmi.core.lesson_status", "completed");
        lms.done = true;
      }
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

  const ui = {};
  let course = null;  // {title, mode, slides, customizations, headshot}
  let ruffle = null;
  let playToken = 0;
  let partTimer = null;
  let paused = false;
  let muted = false;
  let partEnds = 0, partLeft = 0;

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
    ui.mute.textContent = label("muteaudio", muted ? 1 : 0);
    ui.progressButton.textContent = label("viewprogress", ui.progress.hidden ? 0 : 1);
    ui.notesButton.textContent = label("viewnotes", ui.notes.hidden ? 0 : 1);
    ui.audioButton.textContent = label("mutewithbackground", ui.audio.hidden ? 0 : 1);
  }

  function refreshIndicator() {
    ui.indicator.textContent = label("slideindicator", 0) + " " + state.slide + " " + label("slideindicator", 1) +
                               " " + state.count;
    ui.bar.style.width = (state.count ? 100 * state.slide / state.count : 0) + "%";
    ui.prev.disabled = state.slide <= 1;
    ui.next.disabled = state.slide >= state.count;
    for (const [i, item] of Array.from(ui.progressList.children).entries())
      item.classList.toggle("current", i + 1 === state.slide);
  }

  // The stage keeps the slide's proportions inside its area.
  function layoutStage() {
    const area = ui.area.getBoundingClientRect();
    const w = course && course.width || 720, h = course && course.height || 540;
    const scale = Math.max(0, Math.min(area.width / w, area.height / h));
    ui.stage.style.width = Math.floor(w * scale) + "px";
    ui.stage.style.height = Math.floor(h * scale) + "px";
  }

  function makeRuffle() {
    const player = window.RufflePlayer.newest().createPlayer();
    player.id = "movie";
    ui.stage.replaceChildren(player);
    player.volume = muted ? 0 : 1;
    return player;
  }

  function clearTimer() {
    if (partTimer) clearTimeout(partTimer);
    partTimer = null;
  }

  async function showSlide(k) {
    if (!course || k < 1 || k > state.count) return;
    const token = ++playToken;
    clearTimer();
    state.slide = k;
    state.phase = "loading";
    refreshIndicator();
    reportLms(k, state.count);
    const entry = course.slides[k - 1];
    try {
      if (!safeName(entry.file)) throw new Error("a slide names the file " + entry.file);
      const doc = await readXml(entry.file);
      if (token !== playToken) return;
      const root = doc.documentElement;
      const parts = [];
      for (const p of child(root, "parts") ? child(root, "parts").children : [])
        if (p.tagName === "part" && safeName(p.getAttribute("fileName")))
          parts.push({file: p.getAttribute("fileName"), frames: parseInt(p.getAttribute("totalFrames"), 10) || 0});
      const holders = [];
      for (const kind of ["object", "independent", "external", "smart"])
        for (const e of root.getElementsByTagName(kind))
          if (e.getAttribute("holderName") && safeName(e.getAttribute("fileName")))
            holders.push([e.getAttribute("holderName"), e.getAttribute("fileName")]);
      ui.notesText.textContent = decoded(childText(root, "notes"));
      if (!parts.length) throw new Error("slide " + k + " has no movie");
      await playPart(token, parts, 0, holders);
    } catch (e) {
      if (token !== playToken) return;
      state.phase = "error";
      state.error = String(e && e.message || e);
      note(state.error);
      ui.message.textContent = state.error;
      ui.message.hidden = false;
    }
  }

  async function playPart(token, parts, p, holders) {
    const movie = await readSwf(await readFile(parts[p].file));
    if (token !== playToken) return;
    const bytes = preparedMovie(movie, holders);
    if (!course.width && movie.width > 0 && movie.height > 0) {
      course.width = movie.width;
      course.height = movie.height;
      layoutStage();
    }
    ruffle = makeRuffle();
    const loaded = new Promise(resolve => ruffle.addEventListener("loadeddata", resolve, {once: true}));
    await ruffle.ruffle().load({data: bytes.buffer, swfFileName: parts[p].file, base: pageFolder,
                                allowNetworking: "internal"});
    await loaded;
    if (token !== playToken) return;
    if (paused) ruffle.ruffle().pause();
    state.phase = "playing";
    state.part = p;
    ui.message.hidden = true;
    // The next part follows once this one has played its frames.
    const frames = parts[p].frames || movie.tags.filter(t => t.code === 1).length;
    if (p + 1 < parts.length) {
      partLeft = 1000 * frames / movie.rate;
      partEnds = Date.now() + partLeft;
      const next = () => {
        if (token !== playToken) return;
        if (paused) {
          partTimer = setTimeout(next, 250);
          return;
        }
        playPart(token, parts, p + 1, holders).catch(e => {
          state.phase = "error";
          state.error = String(e && e.message || e);
        });
      };
      partTimer = setTimeout(next, partLeft);
    }
  }

  function togglePause() {
    paused = !paused;
    if (ruffle) {
      try {
        if (paused) ruffle.ruffle().pause();
        else ruffle.ruffle().play();
      } catch (e) {
        note(e);
      }
    }
    refreshToggles();
  }

  function toggleMute() {
    muted = !muted;
    if (ruffle) ruffle.volume = muted ? 0 : 1;
    refreshToggles();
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
      item.textContent = s.title || String(i + 1);
      item.addEventListener("click", () => showSlide(i + 1));
      ui.progressList.appendChild(item);
    });
  }

  async function start() {
    for (const id of ["area", "stage", "prev", "next", "indicator", "bar", "playpause", "mute", "toggle", "exit",
                      "progress", "progressList", "progressButton", "notes", "notesText", "notesButton", "audio",
                      "audioButton", "audioTitle", "muteBackgroundLabel", "muteNarrationLabel", "timeLabel", "time",
                      "student", "headshot", "title", "message", "logo"])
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
      const headshot = child(child(child(root, "headshot"), "headshotinfo"), "img");
      course = {
        title: decoded(childText(root, "courseTitle")) || decoded(childText(root, "title")),
        mode: windowMode && windowMode.getAttribute("type") === "maximized" ? "maximized" : "normal",
        slides: readSlideList(presentation),
        customizations: readCustomizations(app),
        headshot: headshot ? decoded(headshot.getAttribute("url")) : "",
      };
      document.title = course.title || document.title;
      ui.title.textContent = course.title;
      state.count = course.slides.length;
      if (course.headshot && safeName(course.headshot)) ui.headshot.src = course.headshot;
      const logo = child(root, "logo") ? decoded(child(root, "logo").getAttribute("fileName")) : "";
      if (logo && safeName(logo)) {
        ui.logo.src = logo;
        ui.logo.hidden = false;
      }
      startLms();
      ui.student.textContent = studentName();
      buildProgress();
      ui.prev.addEventListener("click", () => showSlide(state.slide - 1));
      ui.next.addEventListener("click", () => showSlide(state.slide + 1));
      ui.playpause.addEventListener("click", togglePause);
      ui.mute.addEventListener("click", toggleMute);
      ui.progressButton.addEventListener("click", () => togglePanel(ui.progress));
      ui.notesButton.addEventListener("click", () => togglePanel(ui.notes));
      ui.audioButton.addEventListener("click", () => togglePanel(ui.audio));
      ui.toggle.addEventListener("click", () => {
        course.mode = course.mode === "normal" ? "maximized" : "normal";
        applyMode();
      });
      ui.exit.addEventListener("click", () => {
        finishLms();
        window.close();
      });
      window.addEventListener("resize", layoutStage);
      window.addEventListener("pagehide", finishLms);
      setInterval(() => { ui.time.textContent = sessionTime(); }, 1000);
      applyMode();
      if (!state.count) throw new Error("The course has no slides.");
      state.phase = "ready";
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
    autoplay: "on", unmuteOverlay: "hidden", splashScreen: false, letterbox: "on", contextMenu: "off",
    showSwfDownload: false, warnOnUnsupportedContent: false, polyfills: false, openUrlMode: "confirm",
    allowNetworking: "internal", base: pageFolder, logLevel: "error"};
  window.addEventListener("error", e => note(e.message));
  window.addEventListener("DOMContentLoaded", start);
  window.fwPlayerControl = {show: showSlide, readSwf, preparedMovie, placedNames, readCustomizations, safeName};
})();
