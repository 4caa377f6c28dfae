// What the script compiler must get right, run in the Flash player
// emulator: each check compares what the compiled code computes with the
// value the language gives. languageResult is "ok" or the failures.

var failures = [];
function check(name, got, want) {
  if (got !== want) failures.push(name + ": " + got + " instead of " + want);
}

// Operators: precedence, associativity, strings, comparisons, bits.
check("precedence", 2 + 3 * 4, 14);
check("parentheses", (2 + 3) * 4, 20);
check("left associative", 10 - 4 - 3, 3);
check("division", 7 / 2, 3.5);
check("modulo", 7 % 3, 1);
check("negation", -(2 + 3), -5);
check("string then numbers", "a" + 1 + 2, "a12");
check("numbers then string", 1 + 2 + "a", "3a");
check("less or equal", 3 <= 3 && !(4 <= 3), true);
check("greater or equal", 3 >= 3 && !(2 >= 3), true);
check("not equal", 1 != 2, true);
check("strict", 1 === 1 && !(1 === "1") && 1 !== "1", true);
check("bits", [5 & 3, 5 | 3, 5 ^ 3, 1 << 4, -16 >> 2, ~0].join(","), "1,7,6,16,-4,-1");
check("hex and large numbers", 0x10 + 3000000000 - 1, 3000000015);
check("fractions", 1.5 * 2, 3);
check("escapes", "\u00e9\n".length, 2);
check("typeof", typeof "s" + typeof 1 + typeof {} + typeof undefined, "stringnumberobjectundefined");
check("instanceof", [] instanceof Array, true);

// Short circuit: the right side runs only when it decides.
var calls = 0;
function touch(v) {
  calls++;
  return v;
}
check("and value", 1 && 2, 2);
check("or value", 0 || "x", "x");
var skipped = false && touch(true);
skipped = true || touch(true);
check("short circuit", calls, 0);
check("conditional", calls > 0 ? "yes" : (calls == 0 ? "none" : "no"), "none");

// Assignments as values, compound assignments on names, members, indexes.
var a;
var b;
a = b = 5;
check("chained", a + b, 10);
var x = 1;
x += 2;
x *= 3;
x -= 1;
x /= 4;
check("compound", x, 2);
var o = {p: 1, n: 0, "quoted key": 4};
o.p += 3;
o["n"]--;
o.n--;
var arr = [1, 2, 3];
var k = 1;
arr[k] *= 10;
arr[k + 1] += 1;
check("member compound", o.p + "," + o.n + "," + o["quoted key"], "4,-2,4");
check("index compound", arr.join(","), "1,20,4");
var i = 1;
var j = i++;
var m = ++i;
var p1 = i--;
var p2 = --i;
check("postfix and prefix", [j, m, p1, p2, i].join(","), "1,3,3,1,1");

// Functions: hoisting, recursion, closures, methods, missing returns.
check("hoisted", later(2), 4);
function later(v) { return v * 2; }
function factorial(n) { return n <= 1 ? 1 : n * factorial(n - 1); }
check("recursion", factorial(6), 720);
function counter() {
  var c = 0;
  return function () { return ++c; };
}
var next = counter();
next();
check("closure", next(), 2);
var obj = {base: 10, add: function (v) { return this.base + v; }};
check("method this", obj.add(5), 15);
function nothing() {}
check("no return", nothing(), undefined);
var f = function (p, q) { return p + q; };
check("function value", f(1, 2), 3);
check("call result member", [3, 4].concat([5]).length, 3);

// Loops: break, continue, do-while, for-in (left early, the stack stays
// sound for what follows).
var sum = 0;
for (var n = 0; n < 10; n++) {
  if (n == 7) break;
  if (n % 2 == 0) continue;
  sum += n;
}
check("for", sum, 9);
var w = 0;
while (true) {
  w++;
  if (w < 5) continue;
  break;
}
check("while", w, 5);
var d = 0;
do d += 2;
while (d < 7);
check("do", d, 8);
var keys = 0;
var bag = {one: 1, two: 2, three: 3};
for (var key in bag) keys += bag[key];
check("for in", keys, 6);
var seen = 0;
for (var key2 in bag) {
  seen++;
  break;
}
check("for in left early", seen + 1 * 2, 3);
delete bag.one;
check("delete", bag.one, undefined);
var made = new Array();
made.push("a");
made.push(new Object() != null ? "b" : "c");
check("new", made.join(""), "ab");

home.languageResult = failures.length == 0 ? "ok" : failures.join("; ");
