#pragma once

// A LoginItemService held in memory that records every call. Unit tests only. The status is
// whatever the test sets (or what the last successful call made it); `refuse("text")` makes the
// next register and unregister calls fail with that error text and change nothing.

#include "core/ports/LoginItemService.h"

#include <string>
#include <vector>

namespace kivo::test {

class FakeLoginItemService final : public LoginItemService {
public:
    enum class Call { status, registerItem, unregisterItem };

    explicit FakeLoginItemService(Status initial = Status::notRegistered) : status_(initial) {}

    Status status() const override {
        calls_.push_back(Call::status);
        return status_;
    }
    Result<void> registerItem() override {
        calls_.push_back(Call::registerItem);
        if (!refusal_.empty()) {
            return fail(refusal_);
        }
        status_ = Status::enabled;
        return {};
    }
    Result<void> unregisterItem() override {
        calls_.push_back(Call::unregisterItem);
        if (!refusal_.empty()) {
            return fail(refusal_);
        }
        status_ = Status::notRegistered;
        return {};
    }

    // ---- test controls and inspection ----
    void setStatus(Status status) { status_ = status; }
    void refuse(std::string error) { refusal_ = std::move(error); }
    Status current() const { return status_; }
    // Register and unregister calls only, in order (status reads are not changes).
    std::vector<Call> changes() const {
        std::vector<Call> result;
        for (const Call call : calls_) {
            if (call != Call::status) {
                result.push_back(call);
            }
        }
        return result;
    }

private:
    Status status_;
    std::string refusal_;
    mutable std::vector<Call> calls_;
};

} // namespace kivo::test
