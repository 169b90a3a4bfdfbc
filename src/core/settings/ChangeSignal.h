#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kivo {

namespace detail {
struct SlotState {
    bool live = true;
};
} // namespace detail

// Keeps one observer connected while it exists; destroying or cancelling it disconnects.
// It may outlive the signal it came from (cancelling then does nothing).
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::weak_ptr<detail::SlotState> slot) : slot_(std::move(slot)) {}
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            slot_ = std::move(other.slot_);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (auto slot = slot_.lock()) {
            slot->live = false;
        }
        slot_.reset();
    }
    bool connected() const {
        auto slot = slot_.lock();
        return slot && slot->live;
    }

private:
    std::weak_ptr<detail::SlotState> slot_;
};

// A list of observers called synchronously, in the order they subscribed. Single-threaded (the
// settings store's main thread). An observer may subscribe, cancel or emit again from inside a
// call: the list is copied before each emission, and an observer cancelled meanwhile is skipped.
template <typename... Args> class ChangeSignal {
public:
    using Observer = std::function<void(Args...)>;

    [[nodiscard]] Subscription subscribe(Observer observer) {
        prune();
        auto slot = std::make_shared<Slot>();
        slot->observer = std::move(observer);
        slots_.push_back(slot);
        return Subscription(slot);
    }

    void emit(const Args&... args) {
        const auto current = slots_;
        for (const auto& slot : current) {
            if (slot->live) {
                slot->observer(args...);
            }
        }
    }

    std::size_t observerCount() const {
        std::size_t count = 0;
        for (const auto& slot : slots_) {
            count += slot->live ? 1 : 0;
        }
        return count;
    }

private:
    struct Slot : detail::SlotState {
        Observer observer;
    };

    void prune() {
        std::erase_if(slots_, [](const auto& slot) { return !slot->live; });
    }

    std::vector<std::shared_ptr<Slot>> slots_;
};

} // namespace kivo
