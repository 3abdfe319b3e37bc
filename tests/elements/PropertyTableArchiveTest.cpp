#include "PlinthArchiveTestSupport.h"
#include "QBTElementTypes.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// A value of another kind than the property's, written under its archive key; none when every kind
// is accepted.
std::function<void(ZWCoder&, const QString&)> wrongValueFor(const ZWPropertyAccessor& p)
{
    switch (p.kind) {
    case ZWValueKind::Bool:
    case ZWValueKind::Integer:
    case ZWValueKind::UnsignedInteger:
    case ZWValueKind::Double:
    case ZWValueKind::Object:
        return [](ZWCoder& c, const QString& key) { c.encodeString(QStringLiteral("wrong"), key); };
    case ZWValueKind::Other:
        if (p.acceptedKinds.testFlag(ZWValueKind::Other))
            return {};
        return [](ZWCoder& c, const QString& key) { c.encodeData(QByteArray("wrong"), key); };
    default:
        return [](ZWCoder& c, const QString& key) { c.encodeDouble(7.5, key); };
    }
}

// Values compared as the default they should be: objects by their class (a new object's object is
// another one of the same class each time), also inside lists, everything else by value.
QString comparable(const QVariant& v)
{
    if (ZWVariantKind(v) == ZWValueKind::Object) {
        const ZWObjectPtr o = v.value<ZWObjectPtr>();
        return o ? o->className() : QStringLiteral("none");
    }
    if (ZWVariantKind(v) == ZWValueKind::List) {
        QStringList entries;
        for (const QVariant& entry : v.toList())
            entries.append(comparable(entry));
        return QStringLiteral("(%1)").arg(entries.join(QStringLiteral(", ")));
    }
    return ZWFormat(QStringLiteral("%@ %@"), QString::fromLatin1(v.typeName()), v);
}

} // namespace

// Every property that a registered class archives through its table: a value of the wrong kind in an
// archive is dropped with one log line, and the object keeps the value a new object has.
TEST(PropertyTableArchive, AValueOfTheWrongKindKeepsTheDefault)
{
    QBTElementsRegisterTypes();
    PlinthRegisterArchiveTestTypes();
    QSet<QString> checked;
    for (const QString& name : ZWClassRegistry::shared().registeredNames()) {
        const ZWClassInfo* info = ZWClassRegistry::shared().classNamed(name);
        if (!info->canCreate() || info->name() != name)
            continue;
        for (const ZWClassInfo* level = info; level; level = level->superclass()) {
            for (const ZWPropertyAccessor& p : level->ownProperties()) {
                if (!p.isArchived() || p.customDecoder || !(p.set || p.decodedSet) || info->findProperty(p.key) != &p)
                    continue;
                const auto writeWrong = wrongValueFor(p);
                if (!writeWrong)
                    continue;
                const QString what = name + QLatin1Char('.') + p.key;
                ZWLogCapture log;
                // A new object's own archive, with the one value replaced.
                const ZWObjectPtr object = PlinthReadArchiveWrittenAs(name, [&](ZWCoder& c) {
                    info->create()->encodeWithCoder(c);
                    writeWrong(c, p.archiveKey);
                });
                ASSERT_TRUE(object) << what.toStdString();
                EXPECT_EQ(comparable(p.get(*object)), comparable(info->defaultValue(p.key))) << what.toStdString();
                EXPECT_EQ(log.count(QStringLiteral("'%1'").arg(p.archiveKey)), 1)
                    << what.toStdString() << "\n" << log.lines().join(QLatin1Char('\n')).toStdString();
                checked.insert(what);
            }
        }
    }
    // the converted classes are among those checked
    for (const char* what : {"QBTShadow.distanceInPoints", "QBTTextStyleDescriptor.textShadow",
                             "QBTFragmentGridDescriptor.numberOfColumns", "QBTScrollTriggerGuide.name",
                             "QBTInteractEventDescriptor.dataClearingTargets", "QBTCustomInteractEventAction.icon",
                             "VivuKeyframe.tweenDescriptors", "VivuTimelineControlEvent.objectValue",
                             "VivuScriptParameter.sliderMin", "VivuTweenDescriptor.tangentInfo", "VivuLayer.isHidden",
                             "VivuLayer.keyframeExpressionContexts", "VivuLayer.parentLayer", "VivuTiledPatch.exportName",
                             "VivuTiledPatch.durationInFrames", "VivuTiledPatch.controlEvents",
                             "VivuLayerTransformNode.scaleX", "VivuLayerTransformNode.scriptParameters",
                             "VivuLayerTransformNode.controllingLayer", "VivuTorvixCompNode.opacity",
                             "VivuTorvixCompNode.renderTree", "VivuElementCompNode.element",
                             "QBTTextClipBase.kerningInPoints", "QBTEditableTextClipBase.placeholderText"})
        EXPECT_TRUE(checked.contains(QString::fromLatin1(what))) << what;
}
