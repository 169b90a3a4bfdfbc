#include "platform/linux/settings/QSettingsKeyValueStore.h"

#include <QSettings>
#include <QVariant>
#include <cmath>
#include <optional>
#include <type_traits>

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
    } else {
        static_assert(std::is_same_v<T, std::string>);
        if (isText) {
            return value.toString().toStdString();
        }
        return std::nullopt;
    }
}

} // namespace

QSettingsKeyValueStore::QSettingsKeyValueStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("Kivo"), QStringLiteral("Kivo"))) {}

QSettingsKeyValueStore::QSettingsKeyValueStore(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::NativeFormat)) {}

QSettingsKeyValueStore::~QSettingsKeyValueStore() = default;

QString QSettingsKeyValueStore::fileName() const {
    return settings_->fileName();
}

void QSettingsKeyValueStore::registerDefaults(
    std::span<const std::pair<std::string_view, StoredValue>> defaults) {
    for (const auto& [key, value] : defaults) {
        registered_.insert_or_assign(std::string(key), value);
    }
}

template <typename T>
KeyValueStore::Read<T> QSettingsKeyValueStore::read(std::string_view key) const {
    const QString qkey = toQString(key);
    if (settings_->contains(qkey)) {
        if (auto value = parse<T>(settings_->value(qkey))) {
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
    return read<bool>(key);
}
KeyValueStore::Read<double> QSettingsKeyValueStore::readDouble(std::string_view key) const {
    return read<double>(key);
}
KeyValueStore::Read<std::int64_t> QSettingsKeyValueStore::readInteger(std::string_view key) const {
    return read<std::int64_t>(key);
}
KeyValueStore::Read<std::string> QSettingsKeyValueStore::readString(std::string_view key) const {
    return read<std::string>(key);
}

KeyValueStore::WriteOutcome QSettingsKeyValueStore::setBool(std::string_view key, bool value) {
    return write(key, QVariant(value));
}
KeyValueStore::WriteOutcome QSettingsKeyValueStore::setDouble(std::string_view key, double value) {
    return write(key, QVariant(value));
}
KeyValueStore::WriteOutcome QSettingsKeyValueStore::setInteger(std::string_view key,
                                                               std::int64_t value) {
    return write(key, QVariant(static_cast<qlonglong>(value)));
}
KeyValueStore::WriteOutcome QSettingsKeyValueStore::setString(std::string_view key,
                                                              std::string_view value) {
    return write(key, QVariant(toQString(value)));
}

KeyValueStore::WriteOutcome QSettingsKeyValueStore::write(std::string_view key,
                                                          const QVariant& value) {
    settings_->setValue(toQString(key), value);
    // Sync now so that a file we cannot write is found out at the change that was lost, not at
    // some later moment nobody connects with it.
    settings_->sync();
    switch (settings_->status()) {
    case QSettings::NoError:
        return {};
    case QSettings::AccessError:
        return {false, settings_->fileName().toStdString() + " cannot be written"};
    case QSettings::FormatError:
        return {false, settings_->fileName().toStdString() + " is not a valid settings file"};
    }
    return {false, settings_->fileName().toStdString() + " could not be saved"};
}

} // namespace kivo
