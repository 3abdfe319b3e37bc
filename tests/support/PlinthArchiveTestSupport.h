#pragma once

#include "ZWObject.h"

#include <QByteArray>
#include <QList>
#include <QVariantList>
#include <functional>
#include <memory>

class ZWCoder;
class ZWKeyedArchiver;

// Keyed-archive round trips for tests. Each helper expects success: a failure fails the calling test
// with the coder's error and answers an empty result.

// The XML archive of `root` (through `archiver` when given, so that a test can set class names).
QByteArray PlinthArchive(const ZWObjectPtr& root, ZWKeyedArchiver* archiver = nullptr);
// The root object of `data`, checked for `kind` when one is given.
ZWObjectPtr PlinthUnarchive(const QByteArray& data, const ZWClassInfo* kind = nullptr);
template <class T> std::shared_ptr<T> PlinthUnarchiveAs(const QByteArray& data)
{
    return std::dynamic_pointer_cast<T>(PlinthUnarchive(data, &T::staticClassInfo()));
}
template <class T> std::shared_ptr<T> PlinthRoundTrip(const ZWObjectPtr& object)
{
    return std::dynamic_pointer_cast<T>(PlinthUnarchive(PlinthArchive(object)));
}

// The root of a test archive that holds several objects: the objects under test and the project
// objects they refer to weakly, which the project would hold.
class PlinthArchiveHolder : public ZWObject {
    ZW_OBJECT(PlinthArchiveHolder, ZWObject)
public:
    PlinthArchiveHolder() = default;
    explicit PlinthArchiveHolder(const QList<ZWObjectPtr>& objects);

    QVariantList items;
    template <class T> std::shared_ptr<T> at(int i) const { return ZWObjectFromVariant<T>(items.value(i)); }

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
};

// Archives `objects` together and reads them back; the decoded graph must write the same bytes again.
std::shared_ptr<PlinthArchiveHolder> PlinthRoundTripAll(const QList<ZWObjectPtr>& objects);

// Reads an archive whose object was written by `writer` under `className`: archives of older versions
// or damaged ones, made by hand.
ZWObjectPtr PlinthReadArchiveWrittenAs(const QString& className, std::function<void(ZWCoder&)> writer);
template <class T>
std::shared_ptr<T> PlinthReadArchiveWrittenAs(const QString& className, std::function<void(ZWCoder&)> writer)
{
    return std::dynamic_pointer_cast<T>(PlinthReadArchiveWrittenAs(className, std::move(writer)));
}

// Compares the archive of `root` with the golden file "archives/<name>.xml" and checks that the decoded
// object writes the same bytes again. Answers an empty string when both hold, else what failed.
QString PlinthCheckArchiveGolden(const QString& name, const ZWObjectPtr& root);

// Registers the holder (archives name it); idempotent.
void PlinthRegisterArchiveTestTypes();
