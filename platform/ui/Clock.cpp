#include "platform/ui/Clock.h"

#include <algorithm>
#include <chrono>
#include <list>
#include <thread>

#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
struct Timer {
  Window* window = nullptr;  // null for a free timer
  int id = 0;
  int64_t periodMs = 0;
  int64_t due = 0;
  std::function<void()> callback;
  uint64_t serial = 0;  // ties are fired in the order the timers were set
};

bool g_manual = false;
int64_t g_manualNow = 0;
std::list<Timer> g_timers;
uint64_t g_serial = 0;
int g_nextFreeId = 1;

int64_t SystemNow() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::list<Timer>::iterator Find(const Window* w, int id) {
  return std::find_if(g_timers.begin(), g_timers.end(),
                      [&](const Timer& t) { return t.window == w && t.id == id; });
}

std::list<Timer>::iterator EarliestDue(int64_t limit) {
  auto best = g_timers.end();
  for (auto it = g_timers.begin(); it != g_timers.end(); ++it) {
    if (it->due > limit) continue;
    if (best == g_timers.end() || it->due < best->due || (it->due == best->due && it->serial < best->serial))
      best = it;
  }
  return best;
}

// Fires one timer: reschedules it first, so that the handler may kill it.
void Fire(std::list<Timer>::iterator it) {
  it->due += std::max<int64_t>(it->periodMs, 1);
  it->serial = ++g_serial;
  if (it->window) {
    Window* w = it->window;
    int id = it->id;
    w->OnTimer(id);
  } else {
    auto cb = it->callback;  // the callback may kill its own timer
    cb();
  }
}
}  // namespace

int64_t NowMs() { return g_manual ? g_manualNow : SystemNow(); }

void UseManualClock(bool manual) {
  g_manual = manual;
  g_manualNow = 0;
  ResetTimers();
}

bool IsManualClock() { return g_manual; }

void AdvanceClock(int64_t ms) {
  if (ms < 0) return;
  if (!g_manual) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    FireDueTimers();
    return;
  }
  int64_t target = g_manualNow + ms;
  while (true) {
    auto it = EarliestDue(target);
    if (it == g_timers.end()) break;
    g_manualNow = std::max(g_manualNow, it->due);
    Fire(it);
  }
  g_manualNow = target;
}

int FireDueTimers() {
  int fired = 0;
  int64_t now = NowMs();
  // A timer fires at most once per call, as a message loop coalesces ticks.
  std::vector<std::pair<const Window*, int>> done;
  while (true) {
    auto it = EarliestDue(now);
    if (it == g_timers.end()) break;
    std::pair<const Window*, int> key(it->window, it->id);
    if (std::find(done.begin(), done.end(), key) != done.end()) {
      it->due = now + std::max<int64_t>(it->periodMs, 1);
      continue;
    }
    done.push_back(key);
    Fire(it);
    ++fired;
  }
  return fired;
}

int64_t MsUntilNextTimer() {
  if (g_timers.empty()) return -1;
  int64_t next = g_timers.front().due;
  for (const Timer& t : g_timers) next = std::min(next, t.due);
  return std::max<int64_t>(next - NowMs(), 0);
}

void SetWindowTimer(Window* window, int id, int periodMs) {
  auto it = Find(window, id);
  if (it == g_timers.end()) it = g_timers.insert(g_timers.end(), Timer{});
  it->window = window;
  it->id = id;
  it->periodMs = std::max(periodMs, 0);
  it->due = NowMs() + it->periodMs;
  it->serial = ++g_serial;
}

bool KillWindowTimer(Window* window, int id) {
  auto it = Find(window, id);
  if (it == g_timers.end()) return false;
  g_timers.erase(it);
  return true;
}

void KillWindowTimers(Window* window) {
  g_timers.remove_if([&](const Timer& t) { return t.window == window && window; });
}

bool HasWindowTimer(const Window* window, int id) { return Find(window, id) != g_timers.end(); }

int SetFreeTimer(int periodMs, std::function<void()> callback) {
  int id = g_nextFreeId++;
  Timer t;
  t.id = id;
  t.periodMs = std::max(periodMs, 0);
  t.due = NowMs() + t.periodMs;
  t.callback = std::move(callback);
  t.serial = ++g_serial;
  g_timers.push_back(std::move(t));
  return id;
}

bool KillFreeTimer(int id) { return KillWindowTimer(nullptr, id); }

void ResetTimers() { g_timers.clear(); }

}  // namespace platform::ui
