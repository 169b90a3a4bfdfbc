#include "settings_ui/WindowPalette.h"

#include "core/util/MainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <utility>

namespace kivo {
namespace {

constexpr std::pair<const char*, QPalette::ColorRole> kRoles[] = {
    {"window", QPalette::Window},
    {"windowText", QPalette::WindowText},
    {"base", QPalette::Base},
    {"alternateBase", QPalette::AlternateBase},
    {"text", QPalette::Text},
    {"button", QPalette::Button},
    {"buttonText", QPalette::ButtonText},
    {"brightText", QPalette::BrightText},
    {"light", QPalette::Light},
    {"midlight", QPalette::Midlight},
    {"mid", QPalette::Mid},
    {"dark", QPalette::Dark},
    {"shadow", QPalette::Shadow},
    {"highlight", QPalette::Highlight},
    {"highlightedText", QPalette::HighlightedText},
    {"link", QPalette::Link},
    {"linkVisited", QPalette::LinkVisited},
    {"toolTipBase", QPalette::ToolTipBase},
    {"toolTipText", QPalette::ToolTipText},
    {"placeholderText", QPalette::PlaceholderText},
};

void setGroup(QObject& group, const QPalette& palette, QPalette::ColorGroup from) {
    for (const auto& [name, role] : kRoles) {
        group.setProperty(name, palette.color(from, role));
    }
}

// Re-applies the application's palette to its window on every change of it.
class PaletteFollower final : public QObject {
public:
    explicit PaletteFollower(QQuickWindow& window) : QObject(&window), window_(&window) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() &&
            event->type() == QEvent::ApplicationPaletteChange && window_ != nullptr) {
            setWindowPalette(*window_, QGuiApplication::palette());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QQuickWindow> window_;
};

} // namespace

void setWindowPalette(QQuickWindow& window, const QPalette& palette) {
    assertMainThread();
    auto* quick = window.property("palette").value<QObject*>();
    if (quick == nullptr) {
        return;
    }
    // The top-level roles set every group; the inactive and disabled ones are set after them.
    setGroup(*quick, palette, QPalette::Active);
    if (auto* inactive = quick->property("inactive").value<QObject*>()) {
        setGroup(*inactive, palette, QPalette::Inactive);
    }
    if (auto* disabled = quick->property("disabled").value<QObject*>()) {
        setGroup(*disabled, palette, QPalette::Disabled);
    }
}

void followApplicationPalette(QQuickWindow& window) {
    assertMainThread();
    setWindowPalette(window, QGuiApplication::palette());
    new PaletteFollower(window); // owned by the window
}

} // namespace kivo
