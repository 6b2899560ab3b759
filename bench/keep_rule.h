// The surface's rule for what a pass may leave alone, for the yardsticks to follow as well: a run
// drawn where the last pass drew it, meeting no other ink in either pass, is neither cleared nor
// drawn again; every other run of the last pass is cleared, a leftover as soon as a run of the new
// pass is drawn over it or, at the latest, when the pass ends. With KeepRule::kFullRepaint a pass
// clears all the last pass inked and draws every run.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace scrivet_bench {

enum class KeepRule { kKeep, kFullRepaint };

// What decides a run's pixels in the yardsticks: which shaped run, at which angle, with the pen
// where. The same key at the same place draws the same pixels.
struct RunKey {
  const void* run = nullptr;
  int angle_index = 0;
  float x_twips = 0;
  float y_twips = 0;
  bool operator==(const RunKey&) const = default;
};

// A rectangle of pixels, right and bottom exclusive.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return left >= right || top >= bottom; }
  bool Meets(const Box& other) const {
    return !Empty() && !other.Empty() && left < other.right && other.left < right &&
           top < other.bottom && other.top < bottom;
  }
  bool operator==(const Box&) const = default;
};

// The runs a yardstick inked, pass by pass. `clear(box)` restores the background in a box.
class InkedRuns {
 public:
  explicit InkedRuns(KeepRule rule) : rule_(rule) {}

  // At the start of a pass: clears the last pass's runs that met other ink (all of them on a
  // full repaint) and keeps the rest as leftovers.
  template <typename Clear>
  void Begin(Clear&& clear) {
    for (const Inked& inked : inked_) {
      if (rule_ == KeepRule::kKeep && inked.alone) {
        leftovers_.push_back(inked);
      } else {
        clear(inked.box);
      }
    }
    inked_.clear();
  }

  // Before a run is drawn: true when the last pass left this very run at this place, which is
  // then left as it is; else clears the leftovers the run meets and notes the run.
  template <typename Clear>
  bool Draw(const RunKey& key, const Box& box, Clear&& clear) {
    if (box.Empty()) return true;
    bool kept = false;
    std::erase_if(leftovers_, [&](const Inked& leftover) {
      if (!kept && leftover.key == key && leftover.box == box) {
        kept = true;
        return true;
      }
      if (!leftover.box.Meets(box)) return false;
      clear(leftover.box);
      return true;
    });
    bool alone = true;
    for (Inked& earlier : inked_) {
      if (earlier.box.Meets(box)) earlier.alone = alone = false;
    }
    inked_.push_back(Inked{key, box, alone});
    return kept;
  }

  // At the end of a pass: the leftovers it did not draw again are cleared.
  template <typename Clear>
  void End(Clear&& clear) {
    for (const Inked& leftover : leftovers_) clear(leftover.box);
    leftovers_.clear();
  }

 private:
  struct Inked {
    RunKey key;
    Box box;
    bool alone = true;
  };
  KeepRule rule_;
  std::vector<Inked> inked_;      // this pass's runs, in the order drawn
  std::vector<Inked> leftovers_;  // the last pass's runs that met no other ink, not cleared yet
};

}  // namespace scrivet_bench
