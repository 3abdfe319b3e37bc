/*
 * Implements keyed-archive helpers for tests. They archive a root object to bytes and read it
 * back, optionally checking its class, then archive the decoded object again to compare bytes, so
 * any field lost or changed in decoding shows. A holder object wraps several objects under one
 * list key so they archive as one graph. A private raw archive class writes whatever keys a
 * callback gives, under a chosen class name, to build hand-made archives.
 */
#include "PlinthArchiveTestSupport.h"

#include "PlinthTestSupport.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"

#include <gtest/gtest.h>

ZW_DEFINE_CLASS(PlinthArchiveHolder, ZWObject)

namespace {

// The one key under which the holder both writes and reads its list; archives written under
// another key do not decode.
const QString kItemsKey = QStringLiteral("items");

// Writes exactly the keys its writer gives, under another class's name.
class PlinthRawArchive : public ZWObject {
    ZW_OBJECT(PlinthRawArchive, ZWObject)
public:
    QString writtenClassName;
    std::function<void(ZWCoder&)> writer;
    // Reporting another class name makes the unarchiver build that class, which then reads the
    // keys the writer wrote.
    QString classNameForCoder() const override { return writtenClassName; }
    void encodeWithCoder(ZWCoder& coder) const override { writer(coder); }
};
ZW_DEFINE_CLASS(PlinthRawArchive, ZWObject)

} // namespace

QByteArray PlinthArchive(const ZWObjectPtr& root, ZWKeyedArchiver* archiver)
{
    ZWKeyedArchiver own;
    // Uses a local archiver when the caller gives none, so the bytes come from default settings.
    ZWKeyedArchiver& a = archiver ? *archiver : own;
    a.encodeObject(root, QStringLiteral("root"));
    const bool ok = a.finishEncoding();
    EXPECT_TRUE(ok) << a.error().description.toStdString();
    // On failure the test has already been marked failed with the coder's error; empty bytes are
    // answered.
    return ok ? a.encodedData() : QByteArray();
}

ZWObjectPtr PlinthUnarchive(const QByteArray& data, const ZWClassInfo* kind)
{
    ZWError error;
    ZWObjectPtr object = ZWKeyedUnarchiver::unarchiveObjectWithData(data, kind, &error);
    EXPECT_TRUE(object) << error.description.toStdString();
    return object;
}

PlinthArchiveHolder::PlinthArchiveHolder(const QList<ZWObjectPtr>& objects)
{
    for (const ZWObjectPtr& o : objects)
        items.append(ZWVariant(o));
}

void PlinthArchiveHolder::encodeWithCoder(ZWCoder& coder) const
{
    coder.encodeValue(items, kItemsKey);
}

bool PlinthArchiveHolder::initWithCoder(ZWCoder& coder)
{
    items = coder.decodeList(kItemsKey);
    return true;
}

std::shared_ptr<PlinthArchiveHolder> PlinthRoundTripAll(const QList<ZWObjectPtr>& objects)
{
    PlinthRegisterArchiveTestTypes();
    const QByteArray data = PlinthArchive(std::make_shared<PlinthArchiveHolder>(objects));
    auto back = PlinthUnarchiveAs<PlinthArchiveHolder>(data);
    EXPECT_TRUE(back);
    if (back) {
        // Re-archiving the decoded holder must give the same bytes; a difference means decoding
        // lost or changed something.
        EXPECT_EQ(PlinthArchive(back), data) << "the decoded graph writes another archive";
    }
    return back;
}

ZWObjectPtr PlinthReadArchiveWrittenAs(const QString& className, std::function<void(ZWCoder&)> writer)
{
    auto raw = std::make_shared<PlinthRawArchive>();
    raw->writtenClassName = className;
    raw->writer = std::move(writer);
    return PlinthUnarchive(PlinthArchive(raw));
}

QString PlinthCheckArchiveGolden(const QString& name, const ZWObjectPtr& root)
{
    PlinthRegisterArchiveTestTypes();
    const QByteArray data = PlinthArchive(root);
    if (data.isEmpty())
        return QStringLiteral("%1: nothing was written").arg(name);
    const QString golden = PlinthCompareGolden(QStringLiteral("archives/%1.xml").arg(name), data);
    if (!golden.isEmpty())
        return golden;
    // Passing the root's class makes the read fail if the archive decodes to another class at its
    // root.
    const ZWObjectPtr back = PlinthUnarchive(data, &root->classInfo());
    if (!back)
        return QStringLiteral("%1: the archive does not read back").arg(name);
    if (PlinthArchive(back) != data)
        return QStringLiteral("%1: the decoded object writes another archive").arg(name);
    return {};
}

void PlinthRegisterArchiveTestTypes()
{
    ZWClassRegistry::shared().registerClass<PlinthArchiveHolder>();
}
