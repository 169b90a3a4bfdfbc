#include "app/menu/StatusItemController.h"

#include "app/menu/TrayHostWatcher.h"
#include "core/util/MainThread.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QSvgRenderer>
#include <QSystemTrayIcon>
#include <QWheelEvent>
#include <QWidgetAction>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

namespace kivo {

namespace {

// The pixel sizes tray hosts ask for: panels of 16 to 32 px, doubled for high-density screens.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64};

// The slider's range in integer steps; the setting is this divided by kSliderSteps.
constexpr int kSliderSteps = 1000;

// One notch of a mouse wheel in QWheelEvent angle units (1/8 degree).
constexpr int kWheelNotch = 120;

// How often an X11 desktop is asked for an XEmbed tray while none shows the icon (ms): a panel
// started after Kivo, or its tray plugin added later. Only in that state; one round trip to the
// X server each time.
constexpr int kXEmbedPollMs = 2000;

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

// The slider's position for a volume (0…1; anything else is clamped, NaN is 0).
int sliderValue(double volume) {
    const double clamped = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 0.0;
    return static_cast<int>(std::lround(clamped * kSliderSteps));
}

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
    slider->setValue(sliderValue(volume));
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
                                           StatusItemActions actions, const QString& iconDirectory,
                                           TrayHostWatcher* hosts)
    : model_(settings, updater, loginItems, environment, log, actions), log_(log),
      iconDirectory_(iconDirectory), symbolic_(desktopPrefersSymbolicIcons()),
      hostAppeared_(std::move(actions.hostAppeared)), menu_(std::make_unique<QMenu>()) {
    assertMainThread();
    model_.setIconObserver([this](double opacity) { drawIcon(opacity); });
    // Settings changed elsewhere, the gate's verdict, the quiet lines: a panel reads the new
    // layout at once, with no menu open.
    model_.setChangeObserver([this] { refreshMenu(); });
    menu_->setTitle(QStringLiteral("Kivo"));
    connect(menu_.get(), &QMenu::aboutToShow, this, &StatusItemController::refreshMenu);
    xembedPoll_.setInterval(kXEmbedPollMs);
    connect(&xembedPoll_, &QTimer::timeout, this, &StatusItemController::checkXEmbedTray);

    if (hosts == nullptr) {
        // Asked before the icon exists: in Qt 6.4 the question builds and drops a platform tray
        // icon of its own, and asked while ours is exported over D-Bus that takes our exported
        // item down with it.
        hosted_ = QSystemTrayIcon::isSystemTrayAvailable();
        createIcon();
        return;
    }
    if (hosts->statusNotifierHostPresent()) {
        hosted_ = true;
        createIcon();
        return;
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Qt's XEmbed icon docks into a tray as soon as one appears; asked now that Qt has
        // settled on XEmbed, the question only looks for the tray's selection owner.
        createIcon();
        hosted_ = QSystemTrayIcon::isSystemTrayAvailable();
        if (!hosted_) {
            xembedPoll_.start();
        }
        return;
    }
    // No tray at all (a Wayland desktop without a StatusNotifierItem host): the icon is made
    // once a host registers, so that Qt, asking for the first time then, exports it there.
    connect(hosts, &TrayHostWatcher::statusNotifierHostAppeared, this, [this] {
        if (tray_ == nullptr) {
            createIcon();
            becomeHosted("a StatusNotifierItem host");
        }
    });
}

StatusItemController::~StatusItemController() {
    assertMainThread();
    if (tray_ != nullptr) {
        tray_->hide();
        tray_->setContextMenu(nullptr);
    }
}

void StatusItemController::createIcon() {
    auto* tray = new WheelTrayIcon(this);
    tray->onWheel = [this](int notches) { changeVolumeBySteps(notches); };
    tray_ = tray;
    tray_->setToolTip(QStringLiteral("Kivo"));
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) {
            model_.activate();
        }
    });
    tray_->setContextMenu(menu_.get());
    // Filled now, for hosts that read the layout before announcing an opening; exported or not
    // is known only from here on.
    shown_.clear();
    refreshMenu();
    drawnOpacity_ = std::numeric_limits<double>::quiet_NaN();
    drawIcon(model_.iconOpacity());
    tray_->show();
}

void StatusItemController::becomeHosted(const char* how) {
    if (hosted_) {
        return;
    }
    hosted_ = true;
    xembedPoll_.stop();
    log_.write(std::string("A tray appeared (") + how + "): Kivo's icon shows there now.");
    if (hostAppeared_) {
        hostAppeared_();
    }
}

void StatusItemController::checkXEmbedTray() {
    // Only polled while Qt's icon is an XEmbed one, so the question cannot touch a D-Bus item.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        becomeHosted("an XEmbed system tray");
    }
}

void StatusItemController::drawIcon(double opacity) {
    // Every assignment of a master switch reports; only a new opacity is drawn and sent.
    if (tray_ == nullptr || opacity == drawnOpacity_) {
        return;
    }
    drawnOpacity_ = opacity;
    tray_->setIcon(drawStatusIcon(iconDirectory_, opacity, symbolic_));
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

void StatusItemController::showNotice(const std::string& title, const std::string& body) {
    assertMainThread();
    if (tray_ != nullptr) {
        tray_->showMessage(QString::fromStdString(title), QString::fromStdString(body),
                           QSystemTrayIcon::Information, 15000);
    }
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

void StatusItemController::refreshMenu() {
    assertMainThread();
    std::vector<StatusMenuEntry> entries = model_.entries();
    if (entries == shown_ && !shownActions_.empty()) {
        return;
    }
    if (!shownActions_.empty() && sameStatusMenuLayout(entries, shown_)) {
        updateMenu(entries);
    } else {
        buildMenu(entries);
    }
    shown_ = std::move(entries);
}

void StatusItemController::updateMenu(const std::vector<StatusMenuEntry>& entries) {
    std::size_t next = 0;
    std::function<void(const std::vector<StatusMenuEntry>&)> update =
        [&](const std::vector<StatusMenuEntry>& list) {
            for (const StatusMenuEntry& entry : list) {
                QAction* action = shownActions_[next++];
                if (action != nullptr && entry.checkable && action->isChecked() != entry.checked) {
                    action->setChecked(entry.checked);
                }
                update(entry.children);
            }
        };
    update(entries);
    if (volumeSlider_ != nullptr) {
        for (const StatusMenuEntry& entry : entries) {
            if (entry.kind == StatusMenuEntryKind::volume) {
                const QSignalBlocker quiet(volumeSlider_); // showing a value assigns nothing
                volumeSlider_->setValue(sliderValue(entry.value));
            }
        }
    }
}

void StatusItemController::buildMenu(const std::vector<StatusMenuEntry>& entries) {
    ++menuBuilds_;
    menu_->clear();
    for (QMenu* submenu : submenus_) {
        delete submenu;
    }
    submenus_.clear();
    shownActions_.clear();
    volumeSlider_ = nullptr;

    // Shortcuts only where they work: in a menu Qt draws (see the header).
    const bool exported = menuIsExported();
    auto addItem = [this, exported](QMenu* into, QActionGroup* group,
                                    const StatusMenuEntry& entry) {
        QAction* action = into->addAction(qt(entry.title));
        action->setCheckable(entry.checkable);
        action->setChecked(entry.checked);
        action->setEnabled(entry.enabled);
        if (entry.radio && group != nullptr) {
            group->addAction(action);
        }
        if (entry.keyEquivalent != 0 && !exported) {
            action->setShortcut(keySequence(entry.keyEquivalent));
            action->setShortcutVisibleInContextMenu(true);
        }
        connect(action, &QAction::triggered, this, [this, entry] { model_.perform(entry); });
        shownActions_.push_back(action);
    };
    auto addSubmenu = [this, &addItem](const StatusMenuEntry& entry) {
        auto* submenu = new QMenu(qt(entry.title), menu_.get());
        submenus_.push_back(submenu);
        shownActions_.push_back(menu_->addMenu(submenu));
        // The radio children form one exclusive group: exactly one is checked, and a host shows
        // them as radio items (dbusmenu toggle-type "radio").
        auto* group = new QActionGroup(submenu);
        group->setExclusive(true);
        for (const StatusMenuEntry& child : entry.children) {
            addItem(submenu, group, child);
        }
    };

    for (const StatusMenuEntry& entry : entries) {
        switch (entry.kind) {
        case StatusMenuEntryKind::separator:
            shownActions_.push_back(menu_->addSeparator());
            break;
        case StatusMenuEntryKind::action:
            addItem(menu_.get(), nullptr, entry);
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
                QWidget* row = makeVolumeWidget(entry.value, [this](double v) {
                    model_.perform(StatusMenuCommand::volumeChanged, {}, v);
                });
                volumeSlider_ = row->findChild<QSlider*>(QStringLiteral("volumeSlider"));
                item->setDefaultWidget(row);
                menu_->addAction(item);
                shownActions_.push_back(item);
                // The steps are not shown beside the slider; their places keep the pre-order.
                shownActions_.insert(shownActions_.end(), entry.children.size(), nullptr);
            }
            break;
        }
    }
}

std::unique_ptr<StatusItem>
makeTrayStatusItem(AppSettings& settings, UpdateChecker& updater, LoginItemService* loginItems,
                   const AppEnvironment& environment, LogSink& log, StatusItemActions actions,
                   const QString& iconDirectory, TrayHostWatcher* hosts) {
    if (!actions.quit) {
        actions.quit = [] { QCoreApplication::quit(); };
    }
    return std::make_unique<StatusItemController>(settings, updater, loginItems, environment, log,
                                                  std::move(actions), iconDirectory, hosts);
}

} // namespace kivo
