#pragma once

#include "ZWCoder.h"
#include "ZWObject.h"

#include <QString>
#include <QVariantList>
#include <memory>

// A graph of small archivable objects for the keyed-archive benchmarks: items of eight keys of every
// kind (texts, integers, doubles, a boolean and a conditional reference to a parent item), held in
// a list by one graph object.
class BenchItem : public ZWObject {
    ZW_OBJECT(BenchItem, ZWObject)
public:
    QString name;
    QString label;
    qint64 index = 0;
    qint32 kind = 0;
    double x = 0, y = 0;
    bool visible = false;
    ZWObjectPtr parent;

    void encodeWithCoder(ZWCoder& c) const override
    {
        c.encodeString(name, QStringLiteral("Bench::name"));
        c.encodeInt64(index, QStringLiteral("Bench::index"));
        c.encodeDouble(x, QStringLiteral("Bench::x"));
        c.encodeDouble(y, QStringLiteral("Bench::y"));
        c.encodeBool(visible, QStringLiteral("Bench::visible"));
        c.encodeInt32(kind, QStringLiteral("Bench::kind"));
        c.encodeString(label, QStringLiteral("Bench::label"));
        c.encodeConditionalObject(parent, QStringLiteral("Bench::parent"));
    }
    bool initWithCoder(ZWCoder& c) override
    {
        name = c.decodeString(QStringLiteral("Bench::name"));
        index = c.decodeInt64(QStringLiteral("Bench::index"));
        x = c.decodeDouble(QStringLiteral("Bench::x"));
        y = c.decodeDouble(QStringLiteral("Bench::y"));
        visible = c.decodeBool(QStringLiteral("Bench::visible"));
        kind = c.decodeInt32(QStringLiteral("Bench::kind"));
        label = c.decodeString(QStringLiteral("Bench::label"));
        parent = c.decodeObject(QStringLiteral("Bench::parent"));
        return true;
    }
};

class BenchGraph : public ZWObject {
    ZW_OBJECT(BenchGraph, ZWObject)
public:
    QVariantList items;
    void encodeWithCoder(ZWCoder& c) const override { c.encodeValue(items, QStringLiteral("Bench::items")); }
    bool initWithCoder(ZWCoder& c) override
    {
        items = c.decodeList(QStringLiteral("Bench::items"));
        return true;
    }
};


// `count` items, item i's parent being item i / 2.
std::shared_ptr<BenchGraph> BenchMakeGraph(int count);
// Registers the two classes, so that archives of them read back.
void BenchRegisterGraphClasses();
