#include "core/quiet/KWinFocusReports.h"

#include <utility>

namespace kivo {

KWinFocusReports::KWinFocusReports(Sink sink) : sink_(std::move(sink)) {}

void KWinFocusReports::ownerChanged(std::string owner) {
    if (owner == owner_) {
        return;
    }
    owner_ = std::move(owner);
    if (reporting_) {
        reporting_ = false;
        sink_(std::nullopt);
    }
}

KWinFocusReports::Verdict KWinFocusReports::report(std::string_view sender,
                                                   const FocusedWindow& window) {
    if (owner_.empty() || sender != owner_) {
        return Verdict::notKWin;
    }
    reporting_ = true;
    if (window.applicationId.empty() && window.wmClass.empty()) {
        sink_(std::nullopt);
    } else {
        sink_(window);
    }
    return Verdict::accepted;
}

} // namespace kivo
