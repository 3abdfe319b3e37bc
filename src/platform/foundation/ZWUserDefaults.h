#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QSettings;

// The user's preferences, kept in a settings file, with registered defaults.
//
// Keys are used exactly as given: any text (including "::", "/" and "\") is a key of its own and reads
// back unchanged. Values are property-list-like: bool, integers, doubles, strings, lists and
// string-keyed maps of these (dictionaries of booleans, for example); each reads back as the kind it
// was written (an integer stays an integer, 2.0 stays a double). Other values (data, dates, objects)
// are refused with a log line.
//
// A value the user set wins over a registered default; registered defaults (registerDefaults) answer
// while the user has set nothing for the key and are never written to the file. Removing the user's
// value brings the registered default back.
//
// The file is JSON, one object of key → value, written atomically by QSettings (which also shares
// one cache between instances over the same file in a process and merges changes on sync).
// Changes reach the file on synchronize(), on destruction, and when QSettings syncs on its own.
// A file that cannot be read when the defaults are made is moved aside to "<file>.unreadable" (kept
// for the user, logged) and the defaults start empty.
//
// The standard instance lives in ZWPlatformFolders::preferencesPath() ("defaults.json"), which
// follows the base-folder override, so tests never touch the real user's settings. Tests may also
// make instances over a file of their own.
//
// The accessors may be called from any thread.
class ZWUserDefaults {
public:
    explicit ZWUserDefaults(const QString& filePath);
    ~ZWUserDefaults();
    ZWUserDefaults(const ZWUserDefaults&) = delete;
    ZWUserDefaults& operator=(const ZWUserDefaults&) = delete;

    // The application's defaults; made on first use.
    static std::shared_ptr<ZWUserDefaults> standardUserDefaults();
    // Replaces the standard instance (null: the next call makes a fresh one from the current folders).
    static void setStandardUserDefaults(std::shared_ptr<ZWUserDefaults> defaults);

    QString filePath() const;

    // Adds to the registered defaults (a key registered again takes the new value).
    void registerDefaults(const QVariantMap& defaults);
    QVariantMap registeredDefaults() const;

    // The user's value, else the registered default, else an invalid QVariant.
    QVariant objectForKey(const QString& key) const;
    // True when the user has set a value for the key (registered defaults do not count).
    bool hasUserValueForKey(const QString& key) const;

    // Typed reads. Numbers and numeric strings convert ("1", "YES" and "true" read as true); a
    // missing key or a value of another kind answers false, 0, a null string or none.
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;                 // strings, and numbers as text
    std::optional<QVariantList> arrayForKey(const QString& key) const;
    std::optional<QVariantMap> dictionaryForKey(const QString& key) const;

    // Writes. An invalid QVariant (or the null marker) removes the user's value. A value that is not
    // property-list-like is refused: nothing is stored, a line is logged and false is answered.
    bool setObject(const QVariant& value, const QString& key);
    void setBool(bool value, const QString& key);
    void setInteger(qint64 value, const QString& key);
    void setDouble(double value, const QString& key);
    void setString(const QString& value, const QString& key) { setObject(value, key); }
    void removeObjectForKey(const QString& key);

    // Writes pending changes and reads changes made by others. False (and a log line) when the file
    // cannot be read or written.
    bool synchronize();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
