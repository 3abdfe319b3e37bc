/*
 * Writes an object under the key "root" with the project archiver into a temporary package folder,
 * and decodes such an archive back with the unarchiver, which reads its side files from that same
 * folder. A failure is reported as a gtest expectation failure and answered with an empty or null
 * result; nothing is thrown. Each successful save replaces the map of side files it wrote, so
 * tests can inspect the side files of the last save.
 */
#include "PlinthProjectArchiveTestSupport.h"

#include "VivuKeyedArchiver.h"
#include "VivuKeyedUnarchiver.h"

#include <QDir>
#include <gtest/gtest.h>

PlinthProjectPackage::PlinthProjectPackage()
{
    // Creating the temporary folder can fail; reporting it here explains any later failure to
    // write into path().
    EXPECT_TRUE(m_folder.isValid());
}

QByteArray PlinthProjectPackage::save(const ZWObjectPtr& root)
{
    VivuKeyedArchiver archiver(nullptr, path());
    // The substitutions are installed before anything is encoded, so every object of a mapped
    // class is written under the substituted name.
    for (auto it = classNames.begin(); it != classNames.end(); ++it)
        archiver.setClassNameForClass(it.key(), *it.value());
    archiver.encodeObject(root, QStringLiteral("root"));
    const bool finished = archiver.finishEncoding();
    EXPECT_TRUE(finished) << archiver.error().description.toStdString();
    // An encoding failure stops before any side file is written, and the caller gets empty bytes.
    if (!finished)
        return {};
    ZWError error;
    const bool written = archiver.writeProjectFilesToPackage(path(), &error);
    EXPECT_TRUE(written) << error.description.toStdString();
    if (!written)
        return {};
    // The map is cleared only after a successful write, so a failed save keeps the previous save's
    // side files.
    m_sideFiles.clear();
    for (const QVariantMap& descriptor : archiver.projectFileDescriptors()) {
        // Each key joins the path components with '/', for example ["media", "a.png"] →
        // "media/a.png".
        m_sideFiles.insert(descriptor.value(QStringLiteral("pathComps")).toStringList().join(u'/'),
                           descriptor.value(QStringLiteral("data")).toByteArray());
    }
    return archiver.encodedData();
}

ZWObjectPtr PlinthProjectPackage::open(const QByteArray& archive)
{
    // The unarchiver is given this package's folder, so it reads back the side files the last save
    // wrote there.
    VivuKeyedUnarchiver unarchiver(archive, nullptr, path());
    const ZWObjectPtr root = unarchiver.decodeObject(QStringLiteral("root"));
    EXPECT_TRUE(root) << unarchiver.error().description.toStdString();
    return root;
}
