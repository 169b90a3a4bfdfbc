#include "app/menu/StatusItemController.h"

#include "core/util/MainThread.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QSvgRenderer>
#include <QSystemTrayIcon>
#include <QWheelEvent>
#include <QWidgetAction>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace kivo {

namespace {

// The pixel sizes tray hosts ask for: panels of 16 to 32 px, doubled for high-density screens.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64};

// The slider's range in integer steps; the setting is this divided by kSliderSteps.
constexpr int kSliderSteps = 1000;

// One notch of a mouse wheel in QWheelEvent angle units (1/8 degree).
constexpr int kWheelNotch = 120;

QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The tray icon, told about wheel turns over it where the tray delivers them (XEmbed).
class WheelTrayIcon final : public QSystemTrayIcon {
public:
    using QSystemTrayIcon::QSystemTrayIcon;
    std::function<void(int notches)> onWheel;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Wheel && onWheel) {
            // Smooth-scrolling wheels and touchpads send fractions of a notch: they add up.
            pending_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
            const int notches = pending_ / kWheelNotch;
            pending_ -= notches * kWheelNotch;
            if (notches != 0) {
                onWheel(notches);
            }
            return true;
        }
        return QSystemTrayIcon::event(event);
    }

private:
    int pending_ = 0; // angle units not yet making a whole notch
};

// The slider row: a 220 × 46 container with the "Volume" label (12 pt, secondary colour) above
// a 0…1 slider. Frames are the menu row's, measured from its top left.
QWidget* makeVolumeWidget(double volume, std::function<void(double)> onChange) {
    auto* row = new QWidget;
    row->setFixedSize(220, 46);
    auto* label = new QLabel(QCoreApplication::translate("StatusMenu", "Volume"), row);
    label->setGeometry(14, 6, 100, 16);
    QFont font = QApplication::font("QMenu");
    font.setPointSizeF(12.0);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);

    auto* slider = new QSlider(Qt::Horizontal, row);
    slider->setObjectName(QStringLiteral("volumeSlider"));
    slider->setAccessibleName(QCoreApplication::translate("StatusMenu", "Volume"));
    slider->setGeometry(14, 22, 192, 18);
    slider->setRange(0, kSliderSteps);
    const double clamped = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 0.0;
    slider->setValue(static_cast<int>(std::lround(clamped * kSliderSteps)));
    QObject::connect(slider, &QSlider::valueChanged, row, [onChange = std::move(onChange)](int v) {
        onChange(static_cast<double>(v) / kSliderSteps);
    });
    return row;
}

QKeySequence keySequence(char key) {
    // The desktop's default modifier for menu shortcuts is Ctrl; Qt's key codes for letters
    // and punctuation are their upper-case code points.
    const auto code = static_cast<int>(QChar::fromLatin1(key).toUpper().unicode());
    return QKeySequence(QKeyCombination(Qt::ControlModifier, static_cast<Qt::Key>(code)));
}

} // namespace

bool desktopPrefersSymbolicIcons() {
    const QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    for (const QString& name : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("Unity"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("Pantheon"), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QIcon drawStatusIcon(const QString& iconDirectory, double opacity, bool symbolic) {
    const QDir dir(iconDirectory);
    QSvgRenderer renderer(dir.filePath(symbolic ? QStringLiteral("MenuBarIcon-symbolic.svg")
                                                : QStringLiteral("MenuBarIcon.svg")));
    if (!renderer.isValid() && symbolic) {
        renderer.load(dir.filePath(QStringLiteral("MenuBarIcon.svg")));
    }
    if (!renderer.isValid()) {
        return {};
    }
    QIcon icon;
    for (int size : kIconSizes) {
        // Drawn in two passes: the SVG renderer sets the painter's opacity per element, so the
        // dimming is applied when the finished artwork is copied.
        QImage artwork(size, size, QImage::Format_ARGB32_Premultiplied);
        artwork.fill(Qt::transparent);
        QPainter draw(&artwork);
        renderer.render(&draw, QRectF(0, 0, size, size));
        draw.end();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter copy(&image);
        copy.setOpacity(opacity);
        copy.drawImage(0, 0, artwork);
        copy.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

StatusItemController::StatusItemController(AppSettings& settings, UpdateChecker& updater,
                                           LoginItemService* loginItems,
                                           const AppEnvironment& environment, LogSink& log,
                                           StatusItemActions actions, const QString& iconDirectory)
    : model_(settings, updater, loginItems, environment, log, std::move(actions)),
      menu_(std::make_unique<QMenu>()) {
    assertMainThread();
    const bool symbolic = desktopPrefersSymbolicIcons();
    model_.setIconObserver([this, iconDirectory, symbolic](double opacity) {
        if (tray_ != nullptr) {
            tray_->setIcon(drawStatusIcon(iconDirectory, opacity, symbolic));
        }
    });
    // The quiet lines change while the menu is closed: a panel reads the new layout at once.
    model_.setChangeObserver([this] { rebuildMenu(); });

    // Asked once, before the icon exists: in Qt 6.4 the question builds and drops a platform
    // tray icon of its own, and asked while ours is exported over D-Bus that takes our
    // exported item down with it.
    hosted_ = QSystemTrayIcon::isSystemTrayAvailable();
    auto* tray = new WheelTrayIcon(this);
    tray->onWheel = [this](int notches) { changeVolumeBySteps(notches); };
    tray_ = tray;
    tray_->setToolTip(QStringLiteral("Kivo"));
    menu_->setTitle(QStringLiteral("Kivo"));
    connect(menu_.get(), &QMenu::aboutToShow, this, &StatusItemController::rebuildMenu);
    tray_->setContextMenu(menu_.get());
    // Filled now as well, for hosts that read the layout before announcing an opening.
    rebuildMenu();
    model_.refreshIcon();
    tray_->show();
}

StatusItemController::~StatusItemController() {
    assertMainThread();
    if (tray_ != nullptr) {
        tray_->hide();
        tray_->setContextMenu(nullptr);
    }
}

void StatusItemController::setAccessibilityGranted(bool granted) {
    assertMainThread();
    model_.setAccessibilityGranted(granted);
}

bool StatusItemController::accessibilityGranted() const {
    assertMainThread();
    return model_.accessibilityGranted();
}

bool StatusItemController::isHosted() const {
    assertMainThread();
    return hosted_;
}

bool StatusItemController::menuIsExported() const {
    assertMainThread();
    // Qt gives a tray menu a platform menu only when it exports it over D-Bus.
    return menu_->platformMenu() != nullptr;
}

void StatusItemController::changeVolumeBySteps(int steps) {
    const double volume = model_.state().volume + steps * (kVolumeStepPercent / 100.0);
    model_.perform(StatusMenuCommand::volumeChanged, {}, std::clamp(volume, 0.0, 1.0));
}

void StatusItemController::rebuildMenu() {
    assertMainThread();
    menu_->clear();
    for (QMenu* submenu : submenus_) {
        delete submenu;
    }
    submenus_.clear();

    const bool exported = menuIsExported();
    auto addItem = [this](QMenu* into, const StatusMenuEntry& entry) {
        QAction* action = into->addAction(qt(entry.title));
        action->setCheckable(entry.checkable);
        action->setChecked(entry.checked);
        action->setEnabled(entry.enabled);
        if (entry.keyEquivalent != 0) {
            action->setShortcut(keySequence(entry.keyEquivalent));
            action->setShortcutVisibleInContextMenu(true);
        }
        connect(action, &QAction::triggered, this, [this, entry] { model_.perform(entry); });
    };
    auto addSubmenu = [this, &addItem](const StatusMenuEntry& entry) {
        auto* submenu = new QMenu(qt(entry.title), menu_.get());
        submenus_.push_back(submenu);
        for (const StatusMenuEntry& child : entry.children) {
            addItem(submenu, child);
        }
        menu_->addMenu(submenu);
    };

    for (const StatusMenuEntry& entry : model_.entries()) {
        switch (entry.kind) {
        case StatusMenuEntryKind::separator:
            menu_->addSeparator();
            break;
        case StatusMenuEntryKind::action:
            addItem(menu_.get(), entry);
            break;
        case StatusMenuEntryKind::submenu:
            addSubmenu(entry);
            break;
        case StatusMenuEntryKind::volume:
            if (exported) {
                addSubmenu(entry);
            } else {
                auto* item = new QWidgetAction(menu_.get());
                item->setText(qt(entry.title));
                item->setDefaultWidget(makeVolumeWidget(entry.value, [this](double v) {
                    model_.perform(StatusMenuCommand::volumeChanged, {}, v);
                }));
                menu_->addAction(item);
            }
            break;
        }
    }
}

std::unique_ptr<StatusItem> makeTrayStatusItem(AppSettings& settings, UpdateChecker& updater,
                                               LoginItemService* loginItems,
                                               const AppEnvironment& environment, LogSink& log,
                                               StatusItemActions actions,
                                               const QString& iconDirectory) {
    if (!actions.quit) {
        actions.quit = [] { QCoreApplication::quit(); };
    }
    return std::make_unique<StatusItemController>(settings, updater, loginItems, environment, log,
                                                  std::move(actions), iconDirectory);
}

} // namespace kivo
