/*
 * Keeps preferences in a JSON file through QSettings with a custom format, plus an in-memory map
 * of registered defaults. Keys are escaped on their way into QSettings and unescaped when the map
 * is written, so the file holds them as given. Reads look at the user's value first, then at the
 * registered map; the typed getters all go through objectForKey and convert by kind. The setters
 * go through setObject, which checks and normalizes values. Each instance guards its QSettings and
 * registered map with its own mutex, while the standard instance is a process-wide shared pointer
 * behind a second mutex.
 */
#include "ZWUserDefaults.h"

#include "ZWCoder.h"
#include "ZWJSON.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"
#include "ZWVariantKinds.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {

// QSettings reads "/" and "\" in a key as group separators and drops or merges them, so keys are
// stored escaped: "%" → "%25", "/" → "%2F", "\" → "%5C". The file itself holds the keys as given.
QString escapedKey(const QString& key)
{
    // "%" is escaped too, so a key that already holds "%2F" stays distinct: "a/%2F" becomes
    // "a%2F%252F".
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('%'))
            out += QLatin1String("%25");
        else if (c == QLatin1Char('/'))
            out += QLatin1String("%2F");
        else if (c == QLatin1Char('\\'))
            out += QLatin1String("%5C");
        else
            out += c;
    }
    return out;
}

QString unescapedKey(const QString& key)
{
    QString out;
    out.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        // The test ensures two characters follow the "%". Only the three uppercase codes that
        // escapedKey makes are decoded; anything else is copied as it stands. For example, "%252F"
        // decodes "25" to "%", then copies "2F", giving "%2F".
        if (key[i] == QLatin1Char('%') && i + 2 < key.size()) {
            const QStringView code = QStringView(key).mid(i + 1, 2);
            if (code == QLatin1String("25") || code == QLatin1String("2F") || code == QLatin1String("5C")) {
                out += code == QLatin1String("25") ? QLatin1Char('%')
                                                   : code == QLatin1String("2F") ? QLatin1Char('/') : QLatin1Char('\\');
                i += 2;
                continue;
            }
        }
        out += key[i];
    }
    return out;
}

bool readJSONSettings(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray text = device.readAll();
    // An empty or whitespace-only file reads as no settings, not as a format error.
    if (text.trimmed().isEmpty())
        return true;
    ZWError error;
    const std::optional<QVariantMap> values = dictionaryFromJSON(text, &error);
    if (!values) {
        ZWLog(QStringLiteral("** user defaults: the settings file cannot be read: %@"), error.description);
        // Answering false makes QSettings report FormatError, which the constructor looks for.
        return false;
    }
    for (auto it = values->cbegin(); it != values->cend(); ++it) {
        // Empty keys and null values in the file are dropped on reading, so they are gone after
        // the next write.
        if (!it.key().isEmpty() && !ZWIsNullValue(it.value()))
            map.insert(escapedKey(it.key()), it.value());
    }
    return true;
}

bool writeJSONSettings(QIODevice& device, const QSettings::SettingsMap& map)
{
    QVariantMap values;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        values.insert(unescapedKey(it.key()), it.value());
    ZWJSON writer;
    writer.setHumanReadable(true);
    QByteArray text = writer.dataWithObject(values);
    text.append('\n');
    return device.write(text) == text.size();
}

QSettings::Format jsonSettingsFormat()
{
    // The format is registered once, by a function-local static, and every instance shares it.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readJSONSettings, writeJSONSettings);
    return format;
}

bool isStorableValue(const QVariant& value)
{
    // Works recursively: a list or map is storable only if every element is. A list holding one
    // date is refused whole. Non-finite doubles are refused because JSON cannot hold them.
    switch (ZWVariantKind(value)) {
    case ZWValueKind::Bool:
    case ZWValueKind::Integer:
    case ZWValueKind::UnsignedInteger:
    case ZWValueKind::Text:
        return true;
    case ZWValueKind::Double:
        return std::isfinite(value.toDouble());
    case ZWValueKind::List: {
        const QVariantList list = value.toList();
        return std::all_of(list.cbegin(), list.cend(), isStorableValue);
    }
    case ZWValueKind::Map: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.cbegin(), map.cend(), isStorableValue);
    }
    default:
        return false;
    }
}

QString describe(const QVariant& value)
{
    // The value's type name, used in the log line when a value is refused.
    return QString::fromLatin1(value.metaType().name());
}

std::shared_ptr<ZWUserDefaults>& standardInstance()
{
    // Stays empty until standardUserDefaults makes an instance or setStandardUserDefaults sets
    // one.
    static std::shared_ptr<ZWUserDefaults> instance;
    return instance;
}

QMutex& standardMutex()
{
    static QMutex m;
    return m;
}

} // namespace

struct ZWUserDefaults::Private {
    // Mutable so that the const readers can lock it.
    mutable QMutex mutex;
    std::unique_ptr<QSettings> settings;
    QVariantMap registered;
};

ZWUserDefaults::ZWUserDefaults(const QString& filePath) : d(std::make_unique<Private>())
{
    d->settings = std::make_unique<QSettings>(filePath, jsonSettingsFormat());
    if (d->settings->status() == QSettings::FormatError) {
        // QSettings would replace an unreadable file with the next values written; keep it aside
        // for the user instead and start from nothing.
        d->settings.reset();
        QString backup = filePath + QStringLiteral(".unreadable");
        for (int n = 2; QFileInfo::exists(backup) || QFileInfo(backup).isSymLink(); ++n)
            backup = filePath + QStringLiteral(".unreadable-%1").arg(n);
        if (QFile::rename(filePath, backup))
            ZWLog(QStringLiteral("** user defaults: the unreadable settings file was kept as \"%@\""), backup);
        else
            ZWLog(QStringLiteral("** user defaults: the unreadable settings file \"%@\" could not be kept aside"),
                  filePath);
        // Made again after the rename, so the new QSettings starts from a missing file and hence
        // empty.
        d->settings = std::make_unique<QSettings>(filePath, jsonSettingsFormat());
    }
    // Lookups consult this file only, never QSettings' fallback locations.
    d->settings->setFallbacksEnabled(false);
}

ZWUserDefaults::~ZWUserDefaults() = default;

std::shared_ptr<ZWUserDefaults> ZWUserDefaults::standardUserDefaults()
{
    // The lock is held while the instance is made, so concurrent first calls share one instance.
    QMutexLocker lock(&standardMutex());
    std::shared_ptr<ZWUserDefaults>& instance = standardInstance();
    if (!instance) {
        const QString folder = ZWPlatformFolders::preferencesPath();
        ZWError error;
        // A folder that cannot be made is only logged; the instance is still made, and file errors
        // then show on synchronize().
        if (!ZWPlatformFolders::createFolder(folder, &error))
            ZWLog(QStringLiteral("** user defaults: %@"), error.description);
        instance = std::make_shared<ZWUserDefaults>(folder + QStringLiteral("/defaults.json"));
    }
    return instance;
}

void ZWUserDefaults::setStandardUserDefaults(std::shared_ptr<ZWUserDefaults> defaults)
{
    QMutexLocker lock(&standardMutex());
    // A null pointer here makes the next standardUserDefaults() build a fresh instance from the
    // current preferencesPath().
    standardInstance() = std::move(defaults);
}

QString ZWUserDefaults::filePath() const
{
    QMutexLocker lock(&d->mutex);
    return d->settings->fileName();
}

void ZWUserDefaults::registerDefaults(const QVariantMap& defaults)
{
    QMutexLocker lock(&d->mutex);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        d->registered.insert(it.key(), it.value());
}

QVariantMap ZWUserDefaults::registeredDefaults() const
{
    QMutexLocker lock(&d->mutex);
    return d->registered;
}

QVariant ZWUserDefaults::objectForKey(const QString& key) const
{
    if (key.isEmpty())
        return {};
    QMutexLocker lock(&d->mutex);
    // QSettings holds the escaped key, while the registered map holds keys unescaped, as given.
    const QVariant value = d->settings->value(escapedKey(key));
    if (value.isValid())
        return value;
    // Answers an invalid QVariant when the key is not registered either.
    return d->registered.value(key);
}

bool ZWUserDefaults::hasUserValueForKey(const QString& key) const
{
    if (key.isEmpty())
        return false;
    QMutexLocker lock(&d->mutex);
    return d->settings->contains(escapedKey(key));
}

bool ZWUserDefaults::boolForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    switch (ZWVariantKind(value)) {
    case ZWValueKind::Bool:
        return value.toBool();
    case ZWValueKind::Text: {
        const QString s = value.toString().trimmed();
        // " Yes " reads true, "2" goes through toLongLong and reads true, and "no" fails to parse,
        // giving 0 and so false.
        if (s.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        return s.toLongLong() != 0;
    }
    case ZWValueKind::Integer:
    case ZWValueKind::UnsignedInteger:
        return value.toLongLong() != 0;
    case ZWValueKind::Double:
        return value.toDouble() != 0;
    default:
        return false;
    }
}

qint64 ZWUserDefaults::integerForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    switch (ZWVariantKind(value)) {
    case ZWValueKind::Bool:
    case ZWValueKind::Integer:
    case ZWValueKind::UnsignedInteger:
        return value.toLongLong();
    case ZWValueKind::Double: {
        const double d = value.toDouble();
        // Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2; NaN and infinities give 0.
        return std::isfinite(d) ? static_cast<qint64>(d) : 0;
    }
    case ZWValueKind::Text: {
        bool ok = false;
        const QString s = value.toString().trimmed();
        // Integer parsing comes first so large integer text keeps full precision; "3.7" fails it
        // and falls back to the double path, giving 3.
        const qint64 i = s.toLongLong(&ok);
        if (ok)
            return i;
        const double d = s.toDouble(&ok);
        return ok && std::isfinite(d) ? static_cast<qint64>(d) : 0;
    }
    default:
        return 0;
    }
}

double ZWUserDefaults::doubleForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (ZWVariantIsNumber(value))
        return value.toDouble();
    if (ZWVariantKind(value) == ZWValueKind::Text)
        return value.toString().trimmed().toDouble();
    return 0;
}

QString ZWUserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    switch (ZWVariantKind(value)) {
    case ZWValueKind::Text:
        return value.toString();
    case ZWValueKind::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ZWValueKind::Integer:
    case ZWValueKind::UnsignedInteger:
    case ZWValueKind::Double:
        return ZWDescriptionOfVariant(value);
    default:
        return {};
    }
}

std::optional<QVariantList> ZWUserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (ZWVariantKind(value) == ZWValueKind::List)
        return value.toList();
    return std::nullopt;
}

std::optional<QVariantMap> ZWUserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (ZWVariantKind(value) == ZWValueKind::Map)
        return value.toMap();
    return std::nullopt;
}

bool ZWUserDefaults::setObject(const QVariant& value, const QString& key)
{
    if (key.isEmpty()) {
        ZWLog(QStringLiteral("** %@: an empty key cannot hold a value"), ZW_METHOD_NAME);
        return false;
    }
    // Removal counts as success, so the call answers true even when no value was stored.
    if (!value.isValid() || ZWIsNullValue(value)) {
        removeObjectForKey(key);
        return true;
    }
    if (!isStorableValue(value)) {
        ZWLog(QStringLiteral("** %@: a value of type %@ cannot be stored for the key \"%@\""), ZW_METHOD_NAME,
              describe(value), key);
        return false;
    }
    // Stored as it will read back from the file, so a value reads the same before and after a reload.
    const QVariant stored = ZWVariantFromOrderedJSON(ZWOrderedJSONFromVariant(value));
    // Checking and conversion run before the lock is taken; only the QSettings call is guarded.
    QMutexLocker lock(&d->mutex);
    d->settings->setValue(escapedKey(key), stored);
    return true;
}

void ZWUserDefaults::setBool(bool value, const QString& key)
{
    setObject(value, key);
}

void ZWUserDefaults::setInteger(qint64 value, const QString& key)
{
    setObject(static_cast<qlonglong>(value), key);
}

void ZWUserDefaults::setDouble(double value, const QString& key)
{
    setObject(value, key);
}

void ZWUserDefaults::removeObjectForKey(const QString& key)
{
    if (key.isEmpty())
        return;
    QMutexLocker lock(&d->mutex);
    // Once the user's value is removed, objectForKey answers the registered default again.
    d->settings->remove(escapedKey(key));
}

bool ZWUserDefaults::synchronize()
{
    QMutexLocker lock(&d->mutex);
    // sync() writes pending changes and reads changes made by others; its status covers both the
    // read and the write.
    d->settings->sync();
    const QSettings::Status status = d->settings->status();
    if (status != QSettings::NoError) {
        ZWLog(QStringLiteral("** %@: the settings file \"%@\" could not be %s"), ZW_METHOD_NAME,
              d->settings->fileName(), status == QSettings::FormatError ? "read" : "written");
        return false;
    }
    return true;
}
