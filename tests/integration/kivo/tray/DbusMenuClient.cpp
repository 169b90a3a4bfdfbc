#include "DbusMenuClient.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDateTime>
#include <algorithm>

namespace kivo::test {

namespace {

const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");
constexpr int kCallTimeoutMs = 5000;

// (ia{sv}av): the node, its properties, its children each wrapped in a variant.
void readNode(const QDBusArgument& arg, MenuNode& node) {
    arg.beginStructure();
    arg >> node.id >> node.properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant wrapped;
        arg >> wrapped;
        MenuNode child;
        readNode(wrapped.variant().value<QDBusArgument>(), child);
        node.children.push_back(std::move(child));
    }
    arg.endArray();
    arg.endStructure();
}

} // namespace

QString MenuNode::label() const {
    QString text = properties.value(QStringLiteral("label")).toString();
    // dbusmenu marks mnemonics with '_' and writes a literal underscore as "__".
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('_')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('_')) {
                plain += QLatin1Char('_');
                ++i;
            }
            continue;
        }
        plain += text[i];
    }
    return plain;
}

bool MenuNode::isSeparator() const {
    return properties.value(QStringLiteral("type")).toString() == QLatin1String("separator");
}

bool MenuNode::hasCheckmark() const {
    return properties.value(QStringLiteral("toggle-type")).toString() == QLatin1String("checkmark");
}

bool MenuNode::isRadio() const {
    return properties.value(QStringLiteral("toggle-type")).toString() == QLatin1String("radio");
}

bool MenuNode::checked() const {
    return properties.value(QStringLiteral("toggle-state")).toInt() == 1;
}

bool MenuNode::enabled() const {
    return properties.value(QStringLiteral("enabled"), true).toBool();
}

bool MenuNode::hasSubmenu() const {
    return properties.value(QStringLiteral("children-display")).toString() ==
           QLatin1String("submenu");
}

QStringList MenuNode::shortcut() const {
    // aas: one list of key names per chord; the menu's shortcuts have one chord.
    const QVariant value = properties.value(QStringLiteral("shortcut"));
    if (!value.isValid()) {
        return {};
    }
    QStringList keys;
    const auto arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QStringList chord;
        arg >> chord;
        keys << chord;
    }
    arg.endArray();
    return keys;
}

const MenuNode* MenuNode::child(const QString& text) const {
    for (const auto& node : children) {
        if (node.label() == text) {
            return &node;
        }
    }
    return nullptr;
}

int IconImage::peakAlpha() const {
    int peak = 0;
    for (qsizetype i = 0; i + 3 < argb.size(); i += 4) {
        peak = std::max(peak, static_cast<int>(static_cast<unsigned char>(argb[i])));
    }
    return peak;
}

DbusMenuClient::DbusMenuClient(QDBusConnection bus, QString service, QString itemPath)
    : bus_(std::move(bus)), service_(std::move(service)), itemPath_(std::move(itemPath)) {}

QVariant DbusMenuClient::itemProperty(const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        service_, itemPath_, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    call << kItemInterface << name;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        error_ = reply.errorMessage();
        return {};
    }
    return reply.arguments().first().value<QDBusVariant>().variant();
}

std::optional<QString> DbusMenuClient::menuPath() {
    const QVariant value = itemProperty(QStringLiteral("Menu"));
    if (!value.isValid()) {
        return std::nullopt;
    }
    menuPath_ = value.value<QDBusObjectPath>().path();
    if (menuPath_.isEmpty()) {
        // Some bindings hand the path back unmarshalled.
        const auto arg = value.value<QDBusArgument>();
        QDBusObjectPath path;
        arg >> path;
        menuPath_ = path.path();
    }
    return menuPath_;
}

std::vector<IconImage> DbusMenuClient::iconPixmap() {
    std::vector<IconImage> images;
    const QVariant value = itemProperty(QStringLiteral("IconPixmap"));
    if (!value.isValid()) {
        return images;
    }
    const auto arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        IconImage image;
        arg.beginStructure();
        arg >> image.width >> image.height >> image.argb;
        arg.endStructure();
        images.push_back(std::move(image));
    }
    arg.endArray();
    return images;
}

QString DbusMenuClient::iconName() {
    return itemProperty(QStringLiteral("IconName")).toString();
}

QString DbusMenuClient::toolTipTitle() {
    // (sa(iiay)ss): icon name, images, title, text.
    const QVariant value = itemProperty(QStringLiteral("ToolTip"));
    if (!value.isValid()) {
        return {};
    }
    const auto arg = value.value<QDBusArgument>();
    QString iconName;
    QString title;
    arg.beginStructure();
    arg >> iconName;
    arg.beginArray();
    while (!arg.atEnd()) {
        int w = 0;
        int h = 0;
        QByteArray data;
        arg.beginStructure();
        arg >> w >> h >> data;
        arg.endStructure();
    }
    arg.endArray();
    arg >> title;
    arg.endStructure();
    return title;
}

bool DbusMenuClient::aboutToShow(int id) {
    QDBusMessage call = QDBusMessage::createMethodCall(service_, menuPath_, kMenuInterface,
                                                       QStringLiteral("AboutToShow"));
    call << id;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        error_ = reply.errorMessage();
        return false;
    }
    return true;
}

std::optional<MenuNode> DbusMenuClient::layout() {
    QDBusMessage call = QDBusMessage::createMethodCall(service_, menuPath_, kMenuInterface,
                                                       QStringLiteral("GetLayout"));
    call << 0 << -1 << QStringList();
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
        error_ = reply.errorMessage();
        return std::nullopt;
    }
    MenuNode root;
    readNode(reply.arguments().at(1).value<QDBusArgument>(), root);
    return root;
}

bool DbusMenuClient::click(int id) {
    QDBusMessage call = QDBusMessage::createMethodCall(service_, menuPath_, kMenuInterface,
                                                       QStringLiteral("Event"));
    call << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0)))
         << static_cast<uint>(QDateTime::currentSecsSinceEpoch());
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        error_ = reply.errorMessage();
        return false;
    }
    return true;
}

bool DbusMenuClient::activate(int x, int y) {
    QDBusMessage call = QDBusMessage::createMethodCall(service_, itemPath_, kItemInterface,
                                                       QStringLiteral("Activate"));
    call << x << y;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        error_ = reply.errorMessage();
        return false;
    }
    return true;
}

} // namespace kivo::test
