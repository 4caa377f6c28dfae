// Loads the lesson player's script into a page-less sandbox (a window with
// only what the script touches while it loads) and prints, for each name
// of the file NAMES (one JSON string a line), whether the player's safeName
// takes it: "1" or "0", one a line.
//
//   node player_names.js PLAYER.JS NAMES
"use strict";
const fs = require("fs");
const vm = require("vm");

const noop = () => {};
const element = () => ({style: {}, classList: {add: noop, remove: noop, toggle: noop}, appendChild: noop,
                        addEventListener: noop, setAttribute: noop, remove: noop});
const sandbox = {
  console: {log: noop, info: noop, warn: noop, error: noop, debug: noop},
  location: {protocol: "file:", href: "file:///course/Presentation_Files/index.html"},
  document: {createElement: element, getElementById: () => null, querySelector: () => null,
             querySelectorAll: () => [], addEventListener: noop, head: element(), body: element()},
  fetch: () => Promise.reject(new Error("no network here")),
  addEventListener: noop, setTimeout, clearTimeout, setInterval, clearInterval, URL, TextDecoder, TextEncoder,
  atob, btoa, Request: class {}, Response: class {},
};
sandbox.window = sandbox;
vm.createContext(sandbox);
vm.runInContext(fs.readFileSync(process.argv[2], "utf8"), sandbox, {filename: process.argv[2]});
const control = sandbox.fwPlayerControl;
if (!control || typeof control.safeName !== "function") {
  console.error("the player's script hands out no safeName");
  process.exit(2);
}
const lines = fs.readFileSync(process.argv[3], "utf8").split("\n").filter(line => line.length > 0);
for (const line of lines) process.stdout.write((control.safeName(JSON.parse(line)) ? "1" : "0") + "\n");
