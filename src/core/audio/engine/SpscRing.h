#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace kivo {

// A bounded single-producer / single-consumer queue of plain values, allocated once at
// construction. push runs on the one producer thread (or under a lock that serialises all
// producers), pop on the one consumer thread; neither blocks, locks or allocates. A full ring
// refuses the value (push returns false) and never overwrites an unread one.
template <typename T> class SpscRing {
    static_assert(std::is_trivially_copyable_v<T>, "ring slots are copied as plain values");

public:
    // `capacity` is rounded up to a power of two (at least 2).
    explicit SpscRing(std::size_t capacity) : slots_(roundUp(capacity)), mask_(slots_.size() - 1) {}

    std::size_t capacity() const { return slots_.size(); }

    // Producer side.
    bool push(const T& value) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t head = head_.load(std::memory_order_acquire);
        if (tail - head == slots_.size()) {
            return false;
        }
        slots_[tail & mask_] = value;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Producer side: how many values were ever pushed (the index the next push gets).
    std::size_t pushedCount() const { return tail_.load(std::memory_order_relaxed); }

    // Consumer side. `index` receives the value's position in push order (0, 1, 2, ...).
    bool pop(T& value, std::size_t& index) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        if (head == tail) {
            return false;
        }
        value = slots_[head & mask_];
        index = head;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    bool pop(T& value) {
        std::size_t index = 0;
        return pop(value, index);
    }
    // Consumer side: discards every value pushed before push number `end`.
    void discardBefore(std::size_t end) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        // Only when `end` lies within the unread values; an older `end` is already passed.
        if (end != head && end - head <= tail - head) {
            head_.store(end, std::memory_order_release);
        }
    }

    // Either side; a snapshot that may be stale by the time it is read.
    std::size_t size() const {
        return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire);
    }

private:
    static std::size_t roundUp(std::size_t n) {
        std::size_t p = 2;
        while (p < n) {
            p <<= 1;
        }
        return p;
    }

    std::vector<T> slots_;
    const std::size_t mask_;
    alignas(64) std::atomic<std::size_t> head_{0}; // next slot to read; written by the consumer
    alignas(64) std::atomic<std::size_t> tail_{0}; // next slot to write; written by the producer
};

} // namespace kivo
