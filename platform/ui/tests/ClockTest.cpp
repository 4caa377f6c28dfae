// The toolkit clock's timers when other threads set and kill them while the
// clock fires (the sound devices' engines tick on the clock and are stopped
// from the threads that own the devices).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/Clock.h"

using namespace platform::ui;

namespace {

class ClockTest : public ::testing::Test {
protected:
  void SetUp() override { UseManualClock(true); }
  void TearDown() override { UseManualClock(false); }
};

TEST_F(ClockTest, AnotherThreadSetsAndKillsTimersWhileACallbackRuns) {
  std::vector<std::pair<std::string, int64_t>> fired;  // written on this thread only
  const int b = SetFreeTimer(20, [&] { fired.emplace_back("b", NowMs()); });
  int c = 0;
  int a = 0;
  a = SetFreeTimer(10, [&] {
    fired.emplace_back("a", NowMs());
    KillFreeTimer(a);
    // The callback runs outside the clock's lock: the other thread gets
    // through at once, and what it does counts for the rest of this advance.
    auto other = std::async(std::launch::async, [&] {
      KillFreeTimer(b);
      c = SetFreeTimer(5, [&] {
        fired.emplace_back("c", NowMs());
        KillFreeTimer(c);
      });
    });
    EXPECT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  });
  AdvanceClock(40);
  const std::vector<std::pair<std::string, int64_t>> expected = {{"a", 10}, {"c", 15}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(NowMs(), 40);
  EXPECT_EQ(MsUntilNextTimer(), -1);
}

TEST_F(ClockTest, TimersKeepTheirPaceWhileAnotherThreadChurnsTheList) {
  // Two steady timers on the advancing thread; another thread sets and kills
  // timers of its own as fast as it can meanwhile.
  int fast = 0, slow = 0;
  SetFreeTimer(1, [&] { ++fast; });
  SetFreeTimer(3, [&] { ++slow; });
  std::atomic<bool> stop{false};
  std::atomic<int> churned{0};
  std::thread other([&] {
    std::vector<int> mine;
    while (!stop) {
      mine.push_back(SetFreeTimer(1 + churned % 4, [] {}));
      if (mine.size() > 8) {
        EXPECT_TRUE(KillFreeTimer(mine.front()));
        mine.erase(mine.begin());
      }
      MsUntilNextTimer();
      ++churned;
    }
    for (int id : mine) EXPECT_TRUE(KillFreeTimer(id));
  });
  while (churned == 0) std::this_thread::yield();
  for (int i = 0; i < 3000; ++i) AdvanceClock(1);
  stop = true;
  other.join();
  EXPECT_EQ(fast, 3000);
  EXPECT_EQ(slow, 1000);
  EXPECT_EQ(NowMs(), 3000);
}

}  // namespace
