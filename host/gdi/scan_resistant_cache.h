// A cache bounded by the cost of what it holds (platform-internal) that keeps part of a cycle
// larger than itself. A caption of more runs than the cache holds is drawn pass after pass in the
// same order; a cache that forgets the least recently used first then forgets each run just
// before it is drawn again and keeps nothing. This one keeps most of what it holds instead:
//
// - A new entry waits on probation. A full cache makes room by dropping the newest entry on
//   probation, so that the entries from the start of a cycle stay for its next round.
// - An entry found again moves to the protected part (at most three quarters of the bound),
//   which forgets its least recently used first (by a clock's second chance), onto the old end
//   of probation.
// - An entry on probation that has waited through more insertions than four times the entries
//   held is dropped first: what a caption no longer draws leaves room for what it draws now.
#pragma once

#include <QHash>
#include <QtGlobal>

#include <cstdint>

namespace host::gdi {

// Key has a qHash and ==, as for QHash; a value is kept in the entry itself, one allocation an
// entry, as a lookup that finds it goes straight on to use it.
template <typename Key, typename T>
class ScanResistantCache {
 public:
  explicit ScanResistantCache(qsizetype max_cost) : max_cost_(max_cost) {}
  ~ScanResistantCache() { clear(); }
  ScanResistantCache(const ScanResistantCache&) = delete;
  ScanResistantCache& operator=(const ScanResistantCache&) = delete;

  // The entry for the key, or null; a found entry counts as used.
  T* object(const Key& key) {
    Node* const node = entries_.value(key);
    if (!node) return nullptr;
    if (node->is_protected) {
      node->used = true;  // a second chance when it comes to leave, instead of a move now
    } else {
      Promote(node);
    }
    return &node->value;
  }

  // Keeps the value at the cost, dropping others to stay within the bound, and returns where it
  // is kept; a value costlier than the bound is refused (null).
  T* insert(Key&& key, T&& value, qsizetype cost) {
    if (cost > max_cost_) return nullptr;
    remove(key);
    ++insertions_;
    while (total_cost_ + cost > max_cost_ && DropOne()) {
    }
    auto* const node = new Node{key, std::move(value), cost, insertions_};
    entries_.insert(std::move(key), node);
    PushFront(probation_, node);
    total_cost_ += cost;
    return &node->value;
  }

  void remove(const Key& key) {
    if (Node* const node = entries_.value(key)) Drop(node);
  }

  void clear() {
    qDeleteAll(entries_);
    entries_.clear();
    protected_ = probation_ = List{};
    total_cost_ = protected_cost_ = 0;
  }

  qsizetype totalCost() const { return total_cost_; }
  qsizetype maxCost() const { return max_cost_; }
  qsizetype size() const { return qsizetype(entries_.size()); }

 private:
  struct Node {
    Key key;  // a copy of the index's, to leave it when dropped
    T value;
    qsizetype cost = 0;
    std::uint64_t stamp = 0;  // the insertion it came with, or was last moved to probation at
    bool is_protected = false;
    bool used = false;  // found again since it last reached the protected part's front
    Node* prev = nullptr;
    Node* next = nullptr;
  };
  // Front: most recently used (protected) or newest (probation); back: the other end.
  struct List {
    Node* front = nullptr;
    Node* back = nullptr;
  };

  static void PushFront(List& list, Node* node) {
    node->prev = nullptr;
    node->next = list.front;
    (list.front ? list.front->prev : list.back) = node;
    list.front = node;
  }
  static void PushBack(List& list, Node* node) {
    node->next = nullptr;
    node->prev = list.back;
    (list.back ? list.back->next : list.front) = node;
    list.back = node;
  }
  static void Unlink(List& list, Node* node) {
    (node->prev ? node->prev->next : list.front) = node->next;
    (node->next ? node->next->prev : list.back) = node->prev;
    node->prev = node->next = nullptr;
  }

  void Promote(Node* node) {
    Unlink(probation_, node);
    node->is_protected = true;
    PushFront(protected_, node);
    protected_cost_ += node->cost;
    // What the protected part can no longer hold goes back on probation, at its old end but
    // stamped now, so that it is not the first to go.
    while (protected_cost_ > max_cost_ / 4 * 3 && protected_.back != node) {
      Node* const demoted = LeastRecentlyUsedProtected();
      if (demoted == node) break;
      Unlink(protected_, demoted);
      demoted->is_protected = false;
      protected_cost_ -= demoted->cost;
      demoted->stamp = insertions_;
      PushBack(probation_, demoted);
    }
  }

  // The protected part's last entry once those found again since they were last here have moved
  // to the front (a clock's second chance, which keeps a lookup from relinking the list).
  Node* LeastRecentlyUsedProtected() {
    while (protected_.back && protected_.back->used) {
      Node* const again = protected_.back;
      again->used = false;
      Unlink(protected_, again);
      PushFront(protected_, again);
    }
    return protected_.back;
  }

  // Drops one entry to make room; false when there is none.
  bool DropOne() {
    Node* victim = nullptr;
    if (probation_.back) {
      const bool stale = insertions_ - probation_.back->stamp > 4 * std::uint64_t(entries_.size());
      victim = stale ? probation_.back : probation_.front;
    } else {
      victim = LeastRecentlyUsedProtected();
    }
    if (!victim) return false;
    Drop(victim);
    return true;
  }

  void Drop(Node* node) {
    Unlink(node->is_protected ? protected_ : probation_, node);
    total_cost_ -= node->cost;
    if (node->is_protected) protected_cost_ -= node->cost;
    entries_.remove(node->key);
    delete node;
  }

  qsizetype max_cost_;
  qsizetype total_cost_ = 0;
  qsizetype protected_cost_ = 0;
  std::uint64_t insertions_ = 0;
  // Nodes of their own, which the lists link: the index moves its entries as it grows.
  QHash<Key, Node*> entries_;
  List protected_;
  List probation_;
};

}  // namespace host::gdi
