/* tqcore_hashmap.h: qel::FastHashMap, a map with a power-of-two table of
 * buckets, each holding one entry and the head of a chain, and an overflow
 * pool of entries for colliding keys.
 *
 * A key's hash is its hash code mixed by Thomas Wang's 32-bit integer hash;
 * its bucket is that hash mixed once more, masked by the bucket count minus
 * 1. Two keys are equal when their mixed hashes are equal and the traits say
 * they are equal. When the count reaches half the bucket count the table
 * doubles (up to kMaxBuckets) and every key is stored again. Keys are
 * enumerated bucket by bucket from bucket 0, each bucket's own key before its
 * chain, a chain in the order of insertion.
 *
 * The map does not own what its keys point to. Memory comes from the
 * standard allocator; when it fails the map is left as it was. */
#ifndef TQCORE_HASHMAP_H
#define TQCORE_HASHMAP_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "tqcore_array.h"
#include "tqcore_object.h"

namespace qel {

// Thomas Wang's 32-bit integer mix (hash32shift).
inline uint32_t Hash32Shift(uint32_t key) {
  key = ~key + (key << 15);
  key = key ^ (key >> 12);
  key = key + (key << 2);
  key = key ^ (key >> 4);
  key = key * 2057u;
  key = key ^ (key >> 16);
  return key;
}

// Hash code and equality of a key type. Pointers to objects hash and compare
// the objects they point to; integers themselves.
template <class K>
struct HashTraits {
  static uint32_t Hash(const K& k) { return static_cast<uint32_t>(k); }
  static bool Equal(const K& a, const K& b) { return a == b; }
};
template <class T>
struct HashTraits<const T*> {
  static uint32_t Hash(const T* k) { return k->HashCode(); }
  static bool Equal(const T* a, const T* b) { return *a == *b; }
};

template <class K, class V, class Traits = HashTraits<K>>
class FastHashMap : public Object {
 public:
  static constexpr uint32_t kMinBuckets = 32;
  static constexpr uint32_t kMaxBuckets = 65536;
  static constexpr uint32_t kFirstPool = 128;

  // requested is rounded up to a power of two within kMinBuckets..kMaxBuckets.
  explicit FastHashMap(uint32_t requested = 128) { Reset(RoundBuckets(requested)); }

  uint32_t Size() const { return count_; }
  uint32_t BucketCount() const { return static_cast<uint32_t>(buckets_.size()); }

  // The stored value of key, or V() when absent.
  V Get(const K& key) const {
    const Entry* e = FindEntry(key, Hash32Shift(Traits::Hash(key)));
    return e ? e->value : V();
  }
  bool Contains(const K& key) const {
    return FindEntry(key, Hash32Shift(Traits::Hash(key))) != nullptr;
  }

  // Stores value under key. Answers true when the key was new (the map now
  // holds it); false when it was present: the value is replaced and the key
  // stored first is kept.
  bool Put(const K& key, V value) {
    const uint32_t mixed = Hash32Shift(Traits::Hash(key));
    if (Entry* e = FindEntry(key, mixed)) {
      e->value = value;
      return false;
    }
    if (count_ + 1 >= BucketCount() / 2 && BucketCount() < kMaxBuckets) {
      // Grow first, so that a failure leaves the map as it was; the key then
      // goes into the larger table.
      FastHashMap bigger(BucketCount() * 2);
      bigger.pool_.reserve(pool_.capacity());
      ForEach([&](const K& k, const V& v) { bigger.Insert(k, v, Hash32Shift(Traits::Hash(k))); });
      bigger.Insert(key, value, mixed);
      Swap(bigger);
      return true;
    }
    Insert(key, value, mixed);
    return true;
  }

  // Calls f(key, value) for every entry in enumeration order.
  template <class F>
  void ForEach(F f) const {
    for (const Bucket& b : buckets_) {
      if (!b.used) continue;
      f(b.entry.key, b.entry.value);
      for (int32_t i = b.chain; i >= 0; i = pool_[i].next) f(pool_[i].entry.key, pool_[i].entry.value);
    }
  }

  // Appends at most max keys to out in enumeration order; answers how many.
  uint32_t Keys(Array<K>* out, uint32_t max) const {
    uint32_t n = 0;
    if (!out) return 0;
    out->Reserve(out->Size() + (max < count_ ? max : count_));
    ForEach([&](const K& k, const V&) {
      if (n < max) {
        out->Add(k);
        ++n;
      }
    });
    return n;
  }

 private:
  struct Entry {
    K key{};
    V value{};
    uint32_t mixed = 0;
  };
  struct Bucket {
    Entry entry;
    bool used = false;
    int32_t chain = -1;  // first pool entry of the chain, -1 none
  };
  struct PoolEntry {
    Entry entry;
    int32_t next = -1;
  };

  static uint32_t RoundBuckets(uint32_t requested) {
    uint32_t n = kMinBuckets;
    while (n < requested && n < kMaxBuckets) n <<= 1;
    return n;
  }

  void Reset(uint32_t buckets) {
    buckets_.assign(buckets, Bucket());
    pool_.clear();
    pool_.reserve(kFirstPool);
    count_ = 0;
  }

  void Swap(FastHashMap& other) {
    buckets_.swap(other.buckets_);
    pool_.swap(other.pool_);
    std::swap(count_, other.count_);
  }

  uint32_t BucketOf(uint32_t mixed) const { return Hash32Shift(mixed) & (BucketCount() - 1); }

  Entry* FindEntry(const K& key, uint32_t mixed) {
    return const_cast<Entry*>(static_cast<const FastHashMap*>(this)->FindEntry(key, mixed));
  }
  const Entry* FindEntry(const K& key, uint32_t mixed) const {
    const Bucket& b = buckets_[BucketOf(mixed)];
    if (!b.used) return nullptr;
    if (b.entry.mixed == mixed && Traits::Equal(b.entry.key, key)) return &b.entry;
    for (int32_t i = b.chain; i >= 0; i = pool_[i].next) {
      const Entry& e = pool_[i].entry;
      if (e.mixed == mixed && Traits::Equal(e.key, key)) return &e;
    }
    return nullptr;
  }

  // Adds a key known to be absent.
  void Insert(const K& key, V value, uint32_t mixed) {
    Bucket& b = buckets_[BucketOf(mixed)];
    if (!b.used) {
      b.entry = Entry{key, value, mixed};
      b.used = true;
      ++count_;
      return;
    }
    if (pool_.size() == pool_.capacity()) {
      pool_.reserve(pool_.capacity() ? pool_.capacity() * 2 : kFirstPool);
    }
    pool_.push_back(PoolEntry{Entry{key, value, mixed}, -1});
    const int32_t added = static_cast<int32_t>(pool_.size() - 1);
    if (b.chain < 0) {
      b.chain = added;
    } else {
      int32_t i = b.chain;
      while (pool_[i].next >= 0) i = pool_[i].next;
      pool_[i].next = added;
    }
    ++count_;
  }

  std::vector<Bucket> buckets_;
  std::vector<PoolEntry> pool_;
  uint32_t count_ = 0;
};

}  // namespace qel

#endif
