#pragma once
// A priority queue on a four-way heap: half the levels of a binary heap and the four
// children of a node side by side in memory, which matters for the millions of entries
// the collapse queues hold (most of them stale by the time they surface).

#include <cstddef>
#include <utility>
#include <vector>

namespace vistrel {

// `Before(a, b)` is true when a must surface before b.
template <typename T, typename Before>
class FourAryHeap {
public:
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }
    void clear() { items_.clear(); }

    void push(const T& item) {
        items_.push_back(item);
        SiftUp(items_.size() - 1);
    }

    // Removes and returns the entry that surfaces first. The heap must not be empty.
    T pop() {
        T top = std::move(items_.front());
        if (items_.size() > 1) {
            items_.front() = std::move(items_.back());
            items_.pop_back();
            SiftDown(0);
        } else {
            items_.pop_back();
        }
        return top;
    }

    // Drops every entry for which `stale(entry)` is true, in O(n).
    template <typename Stale>
    void RemoveIf(Stale&& stale) {
        std::vector<T> kept;
        kept.reserve(items_.size() / 2);
        for (T& item : items_)
            if (!stale(item)) kept.push_back(std::move(item));
        assign(std::move(kept));
    }

    // Takes `items` as the whole content, in O(n).
    void assign(std::vector<T> items) {
        items_ = std::move(items);
        for (size_t i = items_.size() / kArity + 1; i-- > 0;) SiftDown(i);
    }

private:
    static constexpr size_t kArity = 4;

    void SiftUp(size_t i) {
        T item = std::move(items_[i]);
        while (i > 0) {
            const size_t parent = (i - 1) / kArity;
            if (!before_(item, items_[parent])) break;
            items_[i] = std::move(items_[parent]);
            i = parent;
        }
        items_[i] = std::move(item);
    }

    void SiftDown(size_t i) {
        const size_t n = items_.size();
        if (i >= n) return;
        T item = std::move(items_[i]);
        for (;;) {
            const size_t first = i * kArity + 1;
            if (first >= n) break;
            size_t best = first;
            const size_t last = first + kArity < n ? first + kArity : n;
            for (size_t c = first + 1; c < last; ++c)
                if (before_(items_[c], items_[best])) best = c;
            if (!before_(items_[best], item)) break;
            items_[i] = std::move(items_[best]);
            i = best;
        }
        items_[i] = std::move(item);
    }

    std::vector<T> items_;
    Before before_;
};

} // namespace vistrel
