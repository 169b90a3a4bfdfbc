#include "app/delegate/QtRepeatingTimer.h"

#include "core/util/MainThread.h"

#include <QTimer>
#include <cmath>

namespace kivo {

namespace {

// A tick may destroy its own timer (the trust poll's tick starts capture, which drops the
// poll): the QTimer is then only stopped and deleted once its signal has returned, and the
// slot owns its own copy of the tick.
class QtRepeatingTimer final : public RepeatingTimer {
public:
    QtRepeatingTimer(double intervalSeconds, double toleranceSeconds, std::function<void()> tick)
        : timer_(new QTimer) {
        timer_->setInterval(static_cast<int>(std::lround(intervalSeconds * 1000.0)));
        timer_->setTimerType(toleranceSeconds * 3.0 >= intervalSeconds ? Qt::CoarseTimer
                                                                       : Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, timer_, [tick = std::move(tick)] { tick(); });
        timer_->start();
    }
    ~QtRepeatingTimer() override {
        assertMainThread(); // the QTimer lives on the main thread's event loop
        timer_->stop();
        timer_->deleteLater();
    }
    QtRepeatingTimer(const QtRepeatingTimer&) = delete;
    QtRepeatingTimer& operator=(const QtRepeatingTimer&) = delete;

private:
    QTimer* timer_;
};

} // namespace

std::unique_ptr<RepeatingTimer>
makeQtRepeatingTimer(double intervalSeconds, double toleranceSeconds, std::function<void()> tick) {
    assertMainThread();
    return std::make_unique<QtRepeatingTimer>(intervalSeconds, toleranceSeconds, std::move(tick));
}

} // namespace kivo
