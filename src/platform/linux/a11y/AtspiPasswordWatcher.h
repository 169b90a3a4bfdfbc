#pragma once

// Whether the object with the keyboard focus is a password field, as the desktop's
// accessibility bus (AT-SPI) tells it. The bus's address comes from org.a11y.Bus on the session
// bus; on it this registers for the "object:state-changed:focused" events (applications only
// send the events someone registered for) and asks each newly focused object for its role: the
// password-text role (ATSPI_ROLE_PASSWORD_TEXT, 40) is a password field. The field stops
// counting when it reports losing the focus (GTK does so when its window does), when its
// application leaves the bus, and when the bus goes away.
//
// What applications tell depends on them: GTK applications always do; Qt applications,
// Chromium-based browsers and Firefox only while accessibility is turned on for the desktop
// (org.a11y.Status IsEnabled, which a screen reader turns on). This watcher never turns it on:
// setAccessibilityEnabled() is the user's choice, made in the settings window.
//
// Everything is asynchronous: nothing here waits for the bus or an application (a role that
// takes longer than a second is taken as no password field).
//
// States:
//   starting      asking for the address (start() until the answer)
//   following     registered on the accessibility bus; changes are reported
//   unavailable   no accessibility bus (none installed, or it cannot be reached): one log line,
//                 and nothing is ever reported; a bus that appears later is followed
//
// Threads: main thread only (QtDBus delivers the replies and signals there).

#include "core/ports/LogSink.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace kivo {

class AtspiPasswordWatcher final : public QObject {
    Q_OBJECT
public:
    enum class State : std::uint8_t { starting, following, unavailable };
    static constexpr unsigned kPasswordTextRole = 40;

    // `changed(true)` when a password field gains the focus, `changed(false)` when it is no
    // longer focused. `sessionBus` is where org.a11y.Bus is asked.
    AtspiPasswordWatcher(QDBusConnection sessionBus, LogSink& log,
                         std::function<void(bool)> changed, QObject* parent = nullptr);
    ~AtspiPasswordWatcher() override;

    // Asks for the bus's address; returns at once.
    void start();
    State state() const { return state_; }
    bool passwordFocused() const { return password_; }

    // org.a11y.Status IsEnabled, as last read; accessibilityEnabledChanged() follows it.
    bool accessibilityEnabled() const { return accessibilityEnabled_; }
    // Turns accessibility on (or off) for the whole desktop: every application started from
    // then on tells the bus about its fields. Only on the user's request.
    void setAccessibilityEnabled(bool enabled);

Q_SIGNALS:
    void accessibilityEnabledChanged();
    void stateChanged();

private Q_SLOTS:
    void onStateChanged(const QDBusMessage& message);
    void onStatusChanged(const QDBusMessage& message);

private:
    void connectTo(const QString& address);
    void registerForFocus(bool withProperties);
    void readAccessibilityEnabled();
    void follow(const QString& service, const QString& path);
    void setPassword(bool password);
    void lose(const QString& why);

    QDBusConnection session_;
    LogSink& log_;
    std::function<void(bool)> changed_;
    std::unique_ptr<QDBusConnection> bus_;          // the accessibility bus
    QString busName_;                               // the connection's name with QtDBus
    std::unique_ptr<QDBusServiceWatcher> launcher_; // org.a11y.Bus on the session bus
    std::unique_ptr<QDBusServiceWatcher> owner_;    // the focused object's application
    State state_ = State::starting;
    QString focusedService_;
    QString focusedPath_;
    std::uint64_t generation_ = 0; // counts focus changes: a late role answer is dropped
    bool password_ = false;
    bool accessibilityEnabled_ = false;
    bool saidUnavailable_ = false;
};

} // namespace kivo
