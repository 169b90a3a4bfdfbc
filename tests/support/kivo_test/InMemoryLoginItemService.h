#pragma once

// A LoginItemService held in memory that records every register and unregister call. A test
// sets the status the "system" reports and can make the next calls fail with an error text.

#include "core/ports/LoginItemService.h"

#include <string>
#include <utility>
#include <vector>

namespace kivo::test {

class InMemoryLoginItemService final : public LoginItemService {
public:
    enum class Call { registerItem, unregisterItem };

    Status status() const override {
        ++statusReads_;
        return status_;
    }
    Outcome registerItem() override {
        calls_.push_back(Call::registerItem);
        if (!failure_.empty()) {
            return {failure_};
        }
        status_ = Status::enabled;
        return {};
    }
    Outcome unregisterItem() override {
        calls_.push_back(Call::unregisterItem);
        if (!failure_.empty()) {
            return {failure_};
        }
        status_ = Status::notRegistered;
        return {};
    }

    // ---- test controls and inspection ----
    void setStatus(Status status) { status_ = status; }
    // A non-empty text makes every later call fail with it, leaving the status unchanged.
    void failWith(std::string error) { failure_ = std::move(error); }
    const std::vector<Call>& calls() const { return calls_; }
    int statusReads() const { return statusReads_; }

private:
    Status status_ = Status::notRegistered;
    std::string failure_;
    std::vector<Call> calls_;
    mutable int statusReads_ = 0;
};

} // namespace kivo::test
