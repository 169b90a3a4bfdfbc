#pragma once

// What a panel does with a StatusNotifierItem: read its properties (Menu, IconPixmap, ToolTip),
// send a left click (Activate) and drive its com.canonical.dbusmenu menu (AboutToShow,
// GetLayout, Event "clicked").

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace kivo::test {

struct MenuNode {
    int id = 0;
    QVariantMap properties;
    std::vector<MenuNode> children;

    QString label() const; // the label with the mnemonic underscores removed
    bool isSeparator() const;
    bool hasCheckmark() const;    // toggle-type "checkmark"
    bool isRadio() const;         // toggle-type "radio"
    bool checked() const;         // toggle-state 1
    bool hasSubmenu() const;      // children-display "submenu"
    bool enabled() const;         // "enabled", true where absent (the protocol's default)
    QStringList shortcut() const; // e.g. {"Control", "T"}; empty when none
    // The child with this label; null when there is none.
    const MenuNode* child(const QString& label) const;
};

// One ARGB32 image of IconPixmap; `argb` is in network byte order, 4 bytes a pixel.
struct IconImage {
    int width = 0;
    int height = 0;
    QByteArray argb;
    int peakAlpha() const;
};

class DbusMenuClient {
public:
    DbusMenuClient(QDBusConnection bus, QString service, QString itemPath);

    // org.kde.StatusNotifierItem properties.
    std::optional<QString> menuPath();
    std::vector<IconImage> iconPixmap();
    QString iconName();
    QString toolTipTitle();

    // A left click on the icon, as a host sends it (org.kde.StatusNotifierItem.Activate).
    bool activate(int x, int y);

    // com.canonical.dbusmenu on the item's menu; the error text of the last failed call.
    bool aboutToShow(int id);
    std::optional<MenuNode> layout();
    bool click(int id);
    const QString& lastError() const { return error_; }

private:
    QVariant itemProperty(const QString& name);

    QDBusConnection bus_;
    QString service_;
    QString itemPath_;
    QString menuPath_;
    QString error_;
};

} // namespace kivo::test
