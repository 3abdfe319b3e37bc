#pragma once

#include "ZWObject.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

// A project package in a temporary folder: objects are written with the project archiver (side files
// into the folder) and read back with the project unarchiver, as a saved project is.
class PlinthProjectPackage {
public:
    PlinthProjectPackage();

    QString path() const { return m_folder.path(); }
    // Archives `root` under "root", writes its side files; the archive bytes, or empty on failure
    // (which fails the calling test).
    QByteArray save(const ZWObjectPtr& root);
    // The root object of `archive`, its side files read from this package.
    ZWObjectPtr open(const QByteArray& archive);
    template <class T> std::shared_ptr<T> openAs(const QByteArray& archive)
    {
        return std::dynamic_pointer_cast<T>(open(archive));
    }
    // The side files of the last save: path inside the package → bytes.
    const QMap<QString, QByteArray>& sideFiles() const { return m_sideFiles; }

    // Class names to write instead of the classes' own (as the package writer does for legacy kinds).
    QMap<QString, const ZWClassInfo*> classNames;

private:
    QTemporaryDir m_folder;
    QMap<QString, QByteArray> m_sideFiles;
};
