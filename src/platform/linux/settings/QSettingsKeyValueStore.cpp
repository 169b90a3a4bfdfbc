#include "platform/linux/settings/QSettingsKeyValueStore.h"

#include "core/util/MainThread.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace kivo {
namespace {

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What a value read back from the file means as T. Values written in this process may still
// be held with their own type; values parsed from the file are strings.
template <typename T> std::optional<T> parse(const QVariant& value) {
    const int type = value.typeId();
    const bool isText = type == QMetaType::QString;
    if constexpr (std::is_same_v<T, bool>) {
        if (type == QMetaType::Bool) {
            return value.toBool();
        }
        if (isText) {
            const QString text = value.toString().trimmed().toLower();
            if (text == QLatin1String("true") || text == QLatin1String("1")) {
                return true;
            }
            if (text == QLatin1String("false") || text == QLatin1String("0")) {
                return false;
            }
        }
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, double>) {
        bool ok = false;
        double number = 0.0;
        if (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int) {
            number = value.toDouble(&ok);
        } else if (isText) {
            number = value.toString().trimmed().toDouble(&ok);
        }
        // Infinity and NaN are no volume anyone chose: treat them as garbage.
        if (ok && std::isfinite(number)) {
            return number;
        }
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        bool ok = false;
        qlonglong number = 0;
        if (type == QMetaType::LongLong || type == QMetaType::Int) {
            number = value.toLongLong(&ok);
        } else if (isText) {
            number = value.toString().trimmed().toLongLong(&ok, 10);
        }
        if (ok) {
            return static_cast<std::int64_t>(number);
        }
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, StoredList>) {
        // QSettings reads "a, b" as a list and a single item as a text; an empty list is
        // written as an empty text (put), never as QSettings' "@Invalid()".
        if (type == QMetaType::QStringList) {
            StoredList list;
            for (const QString& item : value.toStringList()) {
                list.push_back(item.toStdString());
            }
            return list;
        }
        if (isText) {
            const QString text = value.toString();
            return text.isEmpty() ? StoredList{} : StoredList{text.toStdString()};
        }
        return std::nullopt;
    } else {
        static_assert(std::is_same_v<T, std::string>);
        if (isText) {
            return value.toString().toStdString();
        }
        return std::nullopt;
    }
}

// The largest settings file read: a real one is a few hundred bytes. A larger file is not
// looked into (nor handed to QSettings, which would read all of it into memory).
constexpr qint64 kLargestSettingsFile = 1024 * 1024;

// True when `text` is valid UTF-8, a sequence cut off at its very end excepted.
bool isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0x80) {
            return false;
        }
        if (lead >= 0xF5) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= text.size()) {
                return true; // cut off by the inspection limit
            }
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// True when the value part of an INI line may be more than text, a number or a boolean to
// QSettings: a typed value ("@Variant(...)", "@DateTime(...)", "@ByteArray(...)", ...), which
// it decodes with QDataStream and which can make it allocate whatever length the bytes claim,
// or an escape that may spell one ("\x40", "\100"). Kivo never writes either: its values are
// plain, and a string that starts with '@' is written as "@@".
bool mayHoldTypedValue(std::string_view value) {
    for (std::size_t i = 0; i + 1 < value.size(); ++i) {
        const char next = value[i + 1];
        if (value[i] == '@') {
            if (next == '@') {
                ++i; // "@@": an escaped '@'
            } else if (std::isalpha(static_cast<unsigned char>(next)) != 0) {
                return true;
            }
        } else if (value[i] == '\\') {
            if (next == 'x' || next == 'X' || (next >= '0' && next <= '7')) {
                return true;
            }
            ++i; // any other escape stands for one character that is no '@'
        }
    }
    return false;
}

// Why the settings file at `path` is not settings text Kivo can read, if it is not: too large,
// binary data, a typed value, or lines of which none is a key=value pair or a [section]. A
// missing or empty file is fine.
std::optional<std::string> unreadableFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt; // absent, or unreadable: QSettings reports that itself
    }
    const std::string name = path.toStdString();
    const QByteArray head = file.read(kLargestSettingsFile + 1);
    if (head.size() > kLargestSettingsFile) {
        return name + " is larger than any settings file (over 1 MiB)";
    }
    const std::string_view text(head.constData(), static_cast<std::size_t>(head.size()));
    if (text.find('\0') != std::string_view::npos || !isUtf8(text)) {
        return name + " holds binary data, not settings";
    }
    bool anySetting = false;
    bool anyLine = false;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())) != 0) {
            line.remove_prefix(1);
        }
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        anyLine = true;
        const std::size_t equals = line.find('=');
        if (line.front() == '[' || equals == std::string_view::npos) {
            anySetting = anySetting || line.front() == '[';
            continue;
        }
        anySetting = true;
        if (mayHoldTypedValue(line.substr(equals + 1))) {
            return name + " holds a value Kivo never writes (line " + std::to_string(lineNumber) +
                   ": typed or escaped data)";
        }
    }
    if (anyLine && !anySetting) {
        return name + " holds no settings (no key=value line)";
    }
    return std::nullopt;
}

} // namespace

QSettingsKeyValueStore::QSettingsKeyValueStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("Kivo"), QStringLiteral("Kivo"))),
      unreadable_(unreadableFile(settings_->fileName())) {
    readState();
}

QSettingsKeyValueStore::QSettingsKeyValueStore(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::NativeFormat)),
      unreadable_(unreadableFile(filePath)) {
    readState();
}

void QSettingsKeyValueStore::readState() {
    if (unreadable_) {
        return; // QSettings never parses it; the first save starts from nothing
    }
    for (const QString& key : settings_->allKeys()) {
        state_.insert_or_assign(key, settings_->value(key));
    }
}

QSettingsKeyValueStore::~QSettingsKeyValueStore() = default;

QString QSettingsKeyValueStore::fileName() const {
    assertMainThread();
    return settings_->fileName();
}

void QSettingsKeyValueStore::registerDefaults(
    std::span<const std::pair<std::string_view, StoredValue>> defaults) {
    assertMainThread();
    for (const auto& [key, value] : defaults) {
        registered_.insert_or_assign(std::string(key), value);
    }
}

template <typename T>
KeyValueStore::Read<T> QSettingsKeyValueStore::read(std::string_view key) const {
    // The state holds nothing of an unreadable file (what QSettings would make of it is noise,
    // not values), only what was put since.
    if (auto it = state_.find(toQString(key)); it != state_.end()) {
        if (auto value = parse<T>(it->second)) {
            return {Lookup::found, *value};
        }
        return {Lookup::unreadable, T{}};
    }
    if (auto it = registered_.find(key); it != registered_.end()) {
        if (auto value = storedValueAs<T>(it->second)) {
            return {Lookup::found, *value};
        }
    }
    return {Lookup::absent, T{}};
}

KeyValueStore::Read<bool> QSettingsKeyValueStore::readBool(std::string_view key) const {
    assertMainThread();
    return read<bool>(key);
}
KeyValueStore::Read<double> QSettingsKeyValueStore::readDouble(std::string_view key) const {
    assertMainThread();
    return read<double>(key);
}
KeyValueStore::Read<std::int64_t> QSettingsKeyValueStore::readInteger(std::string_view key) const {
    assertMainThread();
    return read<std::int64_t>(key);
}
KeyValueStore::Read<std::string> QSettingsKeyValueStore::readString(std::string_view key) const {
    assertMainThread();
    return read<std::string>(key);
}
KeyValueStore::Read<StoredList> QSettingsKeyValueStore::readList(std::string_view key) const {
    assertMainThread();
    return read<StoredList>(key);
}

void QSettingsKeyValueStore::put(std::string_view key, const StoredValue& value) {
    assertMainThread();
    struct ToVariant {
        QVariant operator()(bool b) const { return QVariant(b); }
        QVariant operator()(double d) const { return QVariant(d); }
        QVariant operator()(std::int64_t i) const { return QVariant(static_cast<qlonglong>(i)); }
        QVariant operator()(const std::string& text) const { return QVariant(toQString(text)); }
        QVariant operator()(const StoredList& list) const {
            // An empty QStringList would be written as "@Invalid()", a typed value this store
            // refuses to read back (unreadableFile): the empty list is the empty text.
            if (list.empty()) {
                return QVariant(QString());
            }
            QStringList items;
            for (const std::string& item : list) {
                items << toQString(item);
            }
            return QVariant(items);
        }
    };
    state_.insert_or_assign(toQString(key), std::visit(ToVariant{}, value));
}

Result<void> QSettingsKeyValueStore::save() {
    assertMainThread();
    if (unreadable_ && !keptUnreadableCopy_) {
        // The save replaces the file: keep what it held, and start from nothing. QSettings
        // never reads the old file (what it would make of it is noise at best): it is removed
        // before the first QSettings access, which is what loads a file.
        const QString name = settings_->fileName();
        QFile::remove(name + QStringLiteral(".unreadable"));
        if (!QFile::copy(name, name + QStringLiteral(".unreadable"))) {
            return fail(name.toStdString() + " is unreadable and could not be copied aside");
        }
        if (!QFile::remove(name)) {
            return fail(name.toStdString() + " is unreadable and could not be replaced");
        }
        settings_ = std::make_unique<QSettings>(name, QSettings::NativeFormat);
        keptUnreadableCopy_ = true;
    }
    if (lastSaveFailed_) {
        // QSettings keeps the first error it met for good: a file writable again would still
        // report it. A fresh one starts clean, and gets the whole state below.
        settings_ = std::make_unique<QSettings>(settings_->fileName(), QSettings::NativeFormat);
    }
    // Every key again, not only the changed ones: QSettings writes what it holds merged into
    // the file as it finds it on disk, so a file deleted meanwhile would otherwise get only the
    // keys changed since.
    for (const auto& [key, value] : state_) {
        settings_->setValue(key, value);
    }
    // Sync now so that a file we cannot write is found out at the change that was lost, not at
    // some later moment nobody connects with it.
    settings_->sync();
    const QSettings::Status status = settings_->status();
    lastSaveFailed_ = status != QSettings::NoError;
    switch (status) {
    case QSettings::NoError:
        return {};
    case QSettings::AccessError:
        return fail(settings_->fileName().toStdString() + " cannot be written");
    case QSettings::FormatError:
        return fail(settings_->fileName().toStdString() + " is not a valid settings file");
    }
    return fail(settings_->fileName().toStdString() + " could not be saved");
}

} // namespace kivo
