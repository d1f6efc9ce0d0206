// A queue of work ordered by due time, ties kept in the order they were added. The world's
// routines, delayed calls and timed destroys and the simulated ad network's timetable use it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

/// Items of type T, each with a due time; the earliest due (then the earliest added) comes first.
/// A binary heap: adding and taking the next item are logarithmic, cancelling is linear.
template <class T>
class DueQueue {
public:
    using Seq = std::uint64_t;

    /// Adds an item due at `due`; answers its sequence number (increasing from 1).
    Seq push(double due, T item) {
        const Seq seq = nextSeq_++;
        heap_.push_back(Entry{due, seq, std::move(item)});
        std::push_heap(heap_.begin(), heap_.end(), later);
        return seq;
    }

    /// The sequence number the next push will get: items added from now on have one at least this.
    Seq nextSeq() const { return nextSeq_; }

    /// Takes the earliest item due by `now` that was added before `seqLimit`; nothing when none is.
    /// Items added at or after `seqLimit` stay queued (work added while a phase drains waits for
    /// the next frame), and never hide older items behind them.
    std::optional<T> popDue(double now, Seq seqLimit = std::numeric_limits<Seq>::max()) {
        std::vector<Entry> young;
        std::optional<T> out;
        while (!heap_.empty() && heap_.front().due <= now) {
            std::pop_heap(heap_.begin(), heap_.end(), later);
            Entry e = std::move(heap_.back());
            heap_.pop_back();
            if (e.seq < seqLimit) {
                out = std::move(e.item);
                break;
            }
            young.push_back(std::move(e));
        }
        for (Entry& e : young) {
            heap_.push_back(std::move(e));
            std::push_heap(heap_.begin(), heap_.end(), later);
        }
        return out;
    }

    /// The due time of the earliest item, if any.
    std::optional<double> nextDue() const {
        if (heap_.empty()) return std::nullopt;
        return heap_.front().due;
    }

    /// Removes every item for which `pred(item)` holds; answers how many.
    template <class Pred>
    std::size_t eraseIf(Pred pred) {
        const std::size_t before = heap_.size();
        std::erase_if(heap_, [&](const Entry& e) { return pred(e.item); });
        if (heap_.size() != before) std::make_heap(heap_.begin(), heap_.end(), later);
        return before - heap_.size();
    }

    /// True when some item satisfies `pred`.
    template <class Pred>
    bool anyOf(Pred pred) const {
        return std::any_of(heap_.begin(), heap_.end(), [&](const Entry& e) { return pred(e.item); });
    }

    /// Takes every item out, in no particular order (for shutting down).
    std::vector<T> takeAll() {
        std::vector<T> out;
        out.reserve(heap_.size());
        for (Entry& e : heap_) out.push_back(std::move(e.item));
        heap_.clear();
        return out;
    }

    bool empty() const { return heap_.empty(); }
    std::size_t size() const { return heap_.size(); }
    void clear() { heap_.clear(); }

private:
    struct Entry {
        double due;
        Seq seq;
        T item;
    };
    // std heaps keep the greatest first; "greater" here is "due later", so the front is the earliest.
    static bool later(const Entry& a, const Entry& b) {
        if (a.due != b.due) return a.due > b.due;
        return a.seq > b.seq;
    }

    std::vector<Entry> heap_;
    Seq nextSeq_ = 1;
};

}  // namespace engine
