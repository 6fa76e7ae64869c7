#pragma once
// A monotone priority queue on 32-bit keys (a radix heap, after Ahuja, Mehlhorn, Orlin
// and Tarjan, "Faster Algorithms for the Shortest Path Problem", J. ACM 1990): entries
// sit in 33 buckets by the highest bit in which their key differs from the last key
// taken out, so a push is O(1) and each entry moves down at most 32 times in all. It
// suits the collapse queues, whose keys mostly rise as the mesh coarsens and which hold
// millions of entries, better than a heap: no sifting through scattered memory.
//
// An entry pushed with a key below the last one taken out is taken out as if it had that
// key: it comes next (among the entries at that key), as it would from a heap.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vistrel {

// `KeyOf(entry)` gives the entry's uint32 key; smaller keys come out first.
template <typename T, typename KeyOf>
class RadixQueue {
public:
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }

    void push(const T& item) {
        buckets_[BucketOf(std::max(keyOf_(item), last_))].push_back(item);
        ++size_;
    }

    // Removes and returns an entry of the smallest key. The queue must not be empty.
    T pop() {
        if (buckets_[0].empty()) Refill();
        T item = buckets_[0].back();
        buckets_[0].pop_back();
        --size_;
        return item;
    }

    // Drops every entry for which `stale(entry)` is true. O(n).
    template <typename Stale>
    void RemoveIf(Stale&& stale) {
        size_ = 0;
        for (auto& bucket : buckets_) {
            std::erase_if(bucket, stale);
            size_ += bucket.size();
        }
    }

    // Takes `items` as the whole content and starts again from key 0. O(n).
    void assign(const std::vector<T>& items) { AssignParts(std::span<const std::vector<T>>(&items, 1)); }

    // The same for the parts' items one after the other, without joining them first.
    void assign(const std::vector<std::vector<T>>& parts) { AssignParts(parts); }

private:
    void AssignParts(std::span<const std::vector<T>> parts) {
        for (auto& bucket : buckets_) bucket.clear();
        last_ = 0;
        size_ = 0;
        for (const std::vector<T>& part : parts) size_ += part.size();
        SpreadFrom(parts);
    }

    size_t BucketOf(uint32_t key) const { return key == last_ ? 0 : 32 - std::countl_zero(key ^ last_) ; }

    // Bucket 0 is empty: the first non-empty bucket's smallest key becomes the last key
    // and its entries spread over the buckets below (none stays where it was).
    void Refill() {
        size_t i = 1;
        while (buckets_[i].empty()) ++i;
        spilled_.swap(buckets_[i]);
        uint32_t smallest = UINT32_MAX;
        for (const T& item : spilled_) smallest = std::min(smallest, std::max(keyOf_(item), last_));
        last_ = smallest;
        SpreadFrom(std::span<const std::vector<T>>(&spilled_, 1));
        spilled_.clear();
        buckets_[i].swap(spilled_); // keep the grown storage
    }

    // Puts each of `items` into its bucket. Many items are counted out first and each
    // bucket grown once: a queue of millions of entries otherwise spends much of its time
    // copying and faulting in buckets that double. A few go straight in, into buckets
    // that have grown already.
    static constexpr size_t kCountedSpread = 4096;
    void SpreadFrom(std::span<const std::vector<T>> parts) {
        size_t total = 0;
        for (const std::vector<T>& items : parts) total += items.size();
        if (total >= kCountedSpread) {
            std::array<size_t, 33> counts{};
            for (const std::vector<T>& items : parts)
                for (const T& item : items) counts[BucketOf(std::max(keyOf_(item), last_))] += 1;
            for (size_t b = 0; b < counts.size(); ++b)
                if (counts[b] > 0) buckets_[b].reserve(buckets_[b].size() + counts[b]);
        }
        for (const std::vector<T>& items : parts)
            for (const T& item : items) buckets_[BucketOf(std::max(keyOf_(item), last_))].push_back(item);
    }

    std::array<std::vector<T>, 33> buckets_;
    std::vector<T> spilled_; // the bucket being spread, its storage handed back after
    uint32_t last_ = 0;
    size_t size_ = 0;
    KeyOf keyOf_;
};

} // namespace vistrel
