// The run cache's policy on its own, with numbers for keys: what it keeps of a cycle larger than
// itself, how soon what a caption draws now displaces what it no longer draws, and that its
// cost never passes the bound nor leaks what it drops.
#include <gtest/gtest.h>

#include "gdi/scan_resistant_cache.h"

namespace {

// Counts the values alive, so that a value the cache drops is seen destroyed.
struct Counted {
  static inline int alive = 0;
  Counted() { ++alive; }
  Counted(Counted&&) { ++alive; }
  ~Counted() { --alive; }
};

using Cache = host::gdi::ScanResistantCache<int, Counted>;

// One visit of each key in [first, first + count): found, or else inserted at cost 10. Returns
// how many were found.
int Visit(Cache& cache, int first, int count) {
  int found = 0;
  for (int key = first; key < first + count; ++key) {
    if (cache.object(key)) {
      ++found;
    } else {
      EXPECT_NE(cache.insert(int(key), Counted(), 10), nullptr);
    }
    EXPECT_LE(cache.totalCost(), cache.maxCost());
    EXPECT_EQ(Counted::alive, cache.size());
  }
  return found;
}

// A cache that forgets the least recently used first keeps nothing of a cycle larger than
// itself; this one keeps nearly all it can hold, round after round.
TEST(ScanResistantCache, KeepsMostOfACycleLargerThanItself) {
  for (const int cycle : {101, 150, 300}) {
    Cache cache(100 * 10);  // room for 100 entries
    int found = 0;
    for (int round = 0; round < 30; ++round) found = Visit(cache, 0, cycle);
    EXPECT_GE(found, 60) << "cycle " << cycle;
    EXPECT_EQ(cache.totalCost(), cache.maxCost()) << "cycle " << cycle;
  }
  EXPECT_EQ(Counted::alive, 0);
}

// A cache full of what a caption no longer draws takes in a new caption's runs within a bounded
// number of passes, and then finds all of them on every pass.
TEST(ScanResistantCache, MakesRoomForWhatIsDrawnNow) {
  Cache cache(100 * 10);
  for (int round = 0; round < 5; ++round) Visit(cache, 0, 300);  // full of a cycle, then gone
  int passes = 0;
  while (Visit(cache, 1000, 20) < 20 && passes < 200) ++passes;
  EXPECT_LT(passes, 200);
  EXPECT_EQ(Visit(cache, 1000, 20), 20);
  // A working set as large as the cache's protected part is kept whole too.
  passes = 0;
  while (Visit(cache, 2000, 70) < 70 && passes < 200) ++passes;
  EXPECT_LT(passes, 200);
}

TEST(ScanResistantCache, RefusesWhatIsCostlierThanItsBoundAndReplacesAKeyOnce) {
  {
    Cache cache(100);
    EXPECT_EQ(cache.insert(1, Counted(), 101), nullptr);
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_NE(cache.insert(1, Counted(), 60), nullptr);
    EXPECT_NE(cache.insert(1, Counted(), 40), nullptr);  // the same key again: one entry, its cost
    EXPECT_EQ(cache.size(), 1);
    EXPECT_EQ(cache.totalCost(), 40);
    EXPECT_NE(cache.insert(2, Counted(), 100), nullptr);  // takes the whole bound
    EXPECT_EQ(cache.size(), 1);
    EXPECT_EQ(cache.object(1), nullptr);
    EXPECT_NE(cache.object(2), nullptr);
    cache.clear();
    EXPECT_EQ(cache.totalCost(), 0);
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_NE(cache.insert(3, Counted(), 50), nullptr);
  }
  EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
