// A cache bounded by the cost of what it holds (platform-internal) that keeps part of a cycle
// larger than itself. A caption of more runs than the cache holds is drawn pass after pass in the
// same order; a cache that forgets the least recently used first then forgets each run just
// before it is drawn again and keeps nothing. This one keeps most of what it holds instead:
//
// - A new entry waits on probation. A full cache makes room by dropping the newest entry on
//   probation, so that the entries from the start of a cycle stay for its next round.
// - An entry found again moves to the protected part (at most three quarters of the bound),
//   which forgets its least recently used first, onto the old end of probation.
// - An entry on probation that has waited through more insertions than four times the entries
//   held is dropped first: what a caption no longer draws leaves room for what it draws now.
#pragma once

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace host::gdi {

// `Hash` hashes a Key; `T` is owned by the cache from insertion until it is dropped.
template <typename Key, typename T, typename Hash>
class ScanResistantCache {
 public:
  explicit ScanResistantCache(qsizetype max_cost) : max_cost_(max_cost) {}
  ~ScanResistantCache() { clear(); }
  ScanResistantCache(const ScanResistantCache&) = delete;
  ScanResistantCache& operator=(const ScanResistantCache&) = delete;

  // The entry for the key, or null; a found entry counts as used.
  T* object(const Key& key) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    Node& node = found->second;
    if (node.is_protected) {
      Unlink(protected_, &node);
      PushFront(protected_, &node);
    } else {
      Promote(&node);
    }
    return node.value.get();
  }

  // Keeps the value at the cost, dropping others to stay within the bound; a value costlier
  // than the bound is refused and deleted. Returns whether the value is kept.
  bool insert(Key&& key, T* value, qsizetype cost) {
    std::unique_ptr<T> owned(value);
    if (cost > max_cost_) return false;
    remove(key);
    ++insertions_;
    while (total_cost_ + cost > max_cost_ && DropOne()) {
    }
    auto [slot, added] = entries_.try_emplace(std::move(key));
    Node& node = slot->second;
    node.key = &slot->first;
    node.value = std::move(owned);
    node.cost = cost;
    node.stamp = insertions_;
    PushFront(probation_, &node);
    total_cost_ += cost;
    return true;
  }

  void remove(const Key& key) {
    const auto found = entries_.find(key);
    if (found != entries_.end()) Drop(&found->second);
  }

  void clear() {
    entries_.clear();
    protected_ = probation_ = List{};
    total_cost_ = protected_cost_ = 0;
  }

  qsizetype totalCost() const { return total_cost_; }
  qsizetype maxCost() const { return max_cost_; }
  qsizetype size() const { return qsizetype(entries_.size()); }

 private:
  struct Node {
    const Key* key = nullptr;  // the map's own key
    std::unique_ptr<T> value;
    qsizetype cost = 0;
    std::uint64_t stamp = 0;  // the insertion it came with, or was last moved to probation at
    bool is_protected = false;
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
      Node* demoted = protected_.back;
      Unlink(protected_, demoted);
      demoted->is_protected = false;
      protected_cost_ -= demoted->cost;
      demoted->stamp = insertions_;
      PushBack(probation_, demoted);
    }
  }

  // Drops one entry to make room; false when there is none.
  bool DropOne() {
    Node* victim = nullptr;
    if (probation_.back) {
      const bool stale = insertions_ - probation_.back->stamp > 4 * std::uint64_t(entries_.size());
      victim = stale ? probation_.back : probation_.front;
    } else {
      victim = protected_.back;
    }
    if (!victim) return false;
    Drop(victim);
    return true;
  }

  void Drop(Node* node) {
    Unlink(node->is_protected ? protected_ : probation_, node);
    total_cost_ -= node->cost;
    if (node->is_protected) protected_cost_ -= node->cost;
    const Key key = *node->key;  // a copy: the map's own key goes with the entry
    entries_.erase(key);
  }

  qsizetype max_cost_;
  qsizetype total_cost_ = 0;
  qsizetype protected_cost_ = 0;
  std::uint64_t insertions_ = 0;
  std::unordered_map<Key, Node, Hash> entries_;
  List protected_;
  List probation_;
};

}  // namespace host::gdi
