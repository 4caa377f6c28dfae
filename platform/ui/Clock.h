#pragma once
// The clock that drives the toolkit's timers. Normal runs follow the
// monotonic system clock; tests switch to a manual clock and advance it,
// which fires the timers that fall due in order.
//
// Any thread may set and kill timers, also while another thread fires them.
// Timers fire on the thread that advances the clock (or calls
// FireDueTimers) with no lock held, so a handler may set, kill and fire
// timers itself. A free timer killed on another thread may still run one call
// that had fallen due before the kill; its owner makes such a late call
// harmless. Window timers belong to the ui thread.

#include <cstdint>
#include <functional>

namespace platform::ui {

class Window;

// Milliseconds on the toolkit clock.
int64_t NowMs();

// Switches to the manual clock starting at 0 (tests) or back to the system clock.
void UseManualClock(bool manual);
bool IsManualClock();

// Moves the clock forward by ms, firing every timer that falls due on the
// way at its due time. With the system clock it waits that long instead.
void AdvanceClock(int64_t ms);

// Fires the timers that are due now; returns how many fired.
int FireDueTimers();

// Milliseconds until the next timer falls due, -1 when none is set.
int64_t MsUntilNextTimer();

// A timer of a window (OnTimer(id)) or a free timer with a callback.
// Setting a timer that already exists restarts it with the new period.
void SetWindowTimer(Window* window, int id, int periodMs);
bool KillWindowTimer(Window* window, int id);
void KillWindowTimers(Window* window);
bool HasWindowTimer(const Window* window, int id);

// Free timers (no window): returns the timer's identifier (never 0).
int SetFreeTimer(int periodMs, std::function<void()> callback);
bool KillFreeTimer(int id);

// Removes every timer (tests).
void ResetTimers();

}  // namespace platform::ui
