// The layout pass of the iOS screen writer and the per-format layout descriptors it writes.

#include "QBTFragmentWriter_iOS7.h"

#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTFragment.h"
#include "QBTLayoutRule.h"
#include "QBTNestedLayoutHooks.h"
#include "QBTScreenFormatPropertyOverride.h"
#include "VivuNumberFormatting.h"
#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

#include <QSet>

namespace {

// The keys of the two keyline properties. propertyValueText recognises these exact strings to pick
// one format's entry out of their per-format maps, so layoutPropertiesForClip and
// propertyValueText must keep using the same constants.
const QString kKeylineTop = QStringLiteral("offsetToHorizontalKeylineT");
const QString kKeylineBottom = QStringLiteral("offsetToHorizontalKeylineB");

// A number of an associated-data entry as an Objective-C number literal (after "@").
QString numberLiteralText(const QVariant& value)
{
    // Integer types are printed exactly through 64-bit conversions, with signed and unsigned kept
    // apart so a large unsigned value does not turn negative. Booleans give "YES" or "NO", which
    // the caller's "@" turns into @YES or @NO.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("YES") : QStringLiteral("NO");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return QString::number(value.toULongLong());
    default:
        break;
    }
    // Every other type, doubles and floats included, is read as a double and passed through
    // VivuCodeNumber first. The comparison with 0 also catches negative zero, which is written as
    // plain "0".
    const double d = VivuCodeNumber(value.toDouble());
    if (d == 0)
        return QStringLiteral("0");
    // Up to 15 significant digits, in the shorter of fixed or exponent form: 0.25 gives "0.25" and
    // 1e20 gives "1e+20".
    return QString::number(d, 'g', 15);
}

// True for booleans and for the integer and floating types; strings, maps and invalid values are
// false. Booleans count as numbers here, so callers that must tell them apart test for Bool before
// calling this.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The descriptor text of one property value in the entry of `format`.
QString propertyValueText(const QString& key, const QVariant& value, QBTMobileScreenFormat format, double scale)
{
    // A keyline value is a map from the format number as decimal text to an unscaled offset, as
    // keylineOffsets builds it, and only this format's entry is written. An entry of −20 at scale
    // 0.5 gives "@(-10.00)"; a format missing from the map reads as 0 and gives "@(0.00)".
    if (key == kKeylineTop || key == kKeylineBottom) {
        const double v = value.toMap().value(QString::number(format)).toDouble() * scale;
        return VivuCodeFormat(QStringLiteral("@(%.2f)"), v);
    }
    // Booleans are tested before isNumber, which also accepts them; otherwise YES would come out
    // as @(1.000000).
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("@(YES)") : QStringLiteral("@(NO)");
    // Other numbers use "%f" with six decimals, so 3 gives "@(3.000000)". Unlike keyline values,
    // they are not scaled.
    if (isNumber(value))
        return VivuCodeFormat(QStringLiteral("@(%f)"), value.toDouble());
    // Any other value is written as an escaped NSString literal of its text.
    return ZWFormat(QStringLiteral("@\"%@\""), QBTAppExporter::escapeStringForSourceCode(value.toString()));
}

// The keyline offsets of a rule constrained by a screen guide: format → −(offset × pixels per point).
QVariantMap keylineOffsets(const QBTLayoutRule& rule, const QList<QBTMobileScreenFormat>& formats)
{
    QVariantMap offsets;
    // There is one entry per requested format, keyed by the format's decimal text so that
    // propertyValueText can find it.
    for (const QBTMobileScreenFormat format : formats) {
        double points = rule.pointOffsetFromConstrainer();
        // The rule's general point offset is used, replaced for this format when the rule has a
        // per-format override that supplies a double.
        if (const QBTScreenFormatPropertyOverridePtr& override_ = rule.pointOffsetFromConstrainerOverride())
            override_->getDouble(&points, format);
        // The offset is negated, converted to pixels and narrowed to float precision: 10 points at
        // 2 pixels per point give −20. The value is stored unscaled; propertyValueText multiplies
        // it by the format's scale when writing.
        offsets.insert(QString::number(format),
                       static_cast<double>(static_cast<float>(-(points * QBTMobileScreenFormatPixelsPerPoint(format)))));
    }
    return offsets;
}

} // namespace

// --- tables

namespace {

// One element's entries of a per-format table.
template <class Value>
QMap<QBTMobileScreenFormat, Value> entriesOfClip(const QMap<QBTMobileScreenFormat, QHash<const QBTClipBaseElement*, Value>>& table,
                                                 const QBTClipBaseElement* clip)
{
    // Pivots a format → (clip → value) table into format → value for one clip. Formats where the
    // clip has no entry are left out rather than given a default, so an element without data in
    // some formats gets a map of only the others, and an empty map when it has none.
    QMap<QBTMobileScreenFormat, Value> out;
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (const auto found = it.value().constFind(clip); found != it.value().constEnd())
            out.insert(it.key(), found.value());
    }
    return out;
}

} // namespace

QBTLayoutFramesByScreenFormat QBTIOSLayoutTables::framesOfClip(const QBTClipBaseElement* clip) const
{
    return entriesOfClip(frames, clip);
}

QBTLayoutFlowOffsetsByScreenFormat QBTIOSLayoutTables::flowOffsetsOfClip(const QBTClipBaseElement* clip) const
{
    return entriesOfClip(flowOffsets, clip);
}

// The result contains only formats whose pass produced data for this clip, because
// collectLayoutFramesForClips stores no invalid or null data and drops formats left empty.
QBTAssociatedDataByScreenFormat QBTIOSLayoutTables::associatedDatasOfClip(const QBTClipBaseElement* clip) const
{
    return entriesOfClip(associatedDatas, clip);
}

// --- formats and scale

double QBTFragmentWriter_iOS7::_fragmentPatchPixelsToDeviceScaleForScreenFormat(QBTMobileScreenFormat format)
{
    // Device units per fragment patch pixel, computed as the reciprocal of real pixels per web
    // pixel: a format with 2 real pixels per web pixel gives 0.5. Frames, offsets and keyline
    // values are multiplied by this before they are written.
    return 1.0 / QBTMobileScreenFormatRealPixelsPerWebPixel(format);
}

QList<QBTMobileScreenFormat> QBTFragmentWriter_iOS7::iosFormatsForLayouts(bool portrait, bool landscape, bool tablets)
{
    // Portrait formats come first, then landscape, and each group takes one more format when
    // tablets is set. Both orientations with tablets give 12 formats; no orientation gives an
    // empty list. The tables are keyed by format, so descriptors are still written in ascending
    // format order.
    QList<QBTMobileScreenFormat> formats;
    if (portrait) {
        formats << 4 << 6 << 18 << 20 << 24;
        if (tablets)
            formats << 16;
    }
    if (landscape) {
        formats << 3 << 5 << 17 << 19 << 23;
        if (tablets)
            formats << 15;
    }
    return formats;
}

QBTRenderSizesByScreenFormat QBTFragmentWriter_iOS7::renderSizesOfFragment(const QBTFragment& fragment,
                                                                          const QList<QBTMobileScreenFormat>& formats)
{
    QBTRenderSizesByScreenFormat sizes;
    // The fragment's own render size for the format is used when it has one; otherwise the
    // format's full resolution in pixels is used.
    for (const QBTMobileScreenFormat format : formats)
        sizes.insert(format, fragment.renderSizeForFormat(format).value_or(QBTMobileScreenFormatResolutionInPixels(format)));
    return sizes;
}

// --- the layout pass

QBTIOSLayoutTables QBTFragmentWriter_iOS7::collectLayoutFramesForClips(
    const QList<QBTClipBaseElementPtr>& clips, const ZWOrderedMap& clipsByVarName,
    const QList<QBTMobileScreenFormat>& formats, QBTFragment& fragment, QBTClipBaseElement* fragmentContainer,
    const QBTLayoutFramesByScreenFormat* containerLayoutFrames, QBTAppExporter& exporter)
{
    // Only elements that were given a variable name get table entries. This set holds the objects
    // behind the map's values, so each element can be checked with one lookup.
    QSet<const ZWObject*> named;
    for (const QString& key : clipsByVarName.allKeys())
        named.insert(ZWObjectFromVariant(clipsByVarName.valueForKey(key)).get());
    // Content sizing from the container is applied only when both the container and its frames are
    // given, which is the case for a nested screen laid out at its container's size.
    auto* sizing = fragmentContainer && containerLayoutFrames ? dynamic_cast<QBTNestedFragmentContentSizing*>(fragmentContainer)
                                                              : nullptr;

    // Puts the screen back whatever happened: no override size, the default format and its scale.
    const auto restoreScreen = [&] {
        if (auto* overriding = dynamic_cast<QBTStencilContentSizing*>(&fragment))
            overriding->setOverrideContentSizeInPoints(QSizeF());
        fragment.applyScreenFormat(fragment.defaultScreenFormat());
        exporter.setFragmentPatchPixelsToDeviceUnitsScale(
            _fragmentPatchPixelsToDeviceScaleForScreenFormat(fragment.defaultScreenFormat()));
    };

    QBTIOSLayoutTables tables;
    try {
        for (const QBTClipBaseElementPtr& clip : clips) {
            // Every non-null element enters the layout pass, named or not. The same set exits it
            // on both the normal path and the exception path, so the enter and exit calls always
            // pair.
            if (clip)
                QBTElementExportWriter(*clip, &exporter)->enterLayoutFramePassForExporter(&exporter);
        }
        for (const QBTMobileScreenFormat format : formats) {
            // The exporter's scale and the container-derived content size are set before the
            // format is applied, so the format's layout already sees both. A format missing from
            // containerLayoutFrames gives an empty rect, and so an empty size.
            exporter.setFragmentPatchPixelsToDeviceUnitsScale(_fragmentPatchPixelsToDeviceScaleForScreenFormat(format));
            if (sizing)
                sizing->applyOverrideContentSizeToFragment(fragment, containerLayoutFrames->value(format).size(), format);
            fragment.applyScreenFormat(format);
            // operator[] creates this format's tables, so every format gets frame and offset
            // tables even when no element is named.
            QHash<const QBTClipBaseElement*, QRectF>& frames = tables.frames[format];
            QHash<const QBTClipBaseElement*, QPointF>& offsets = tables.flowOffsets[format];
            QHash<const QBTClipBaseElement*, QVariant>& datas = tables.associatedDatas[format];
            for (const QBTClipBaseElementPtr& clip : clips) {
                if (!clip || !named.contains(clip.get()))
                    continue;
                // An element may fill `associated` with extra data while computing its frame;
                // invalid or null results are not stored.
                QVariant associated;
                frames.insert(clip.get(),
                              QBTElementExportWriter(*clip, &exporter)->layoutFrameForExporter(&exporter, &associated));
                offsets.insert(clip.get(), clip->layoutFlowOffset());
                if (associated.isValid() && !associated.isNull())
                    datas.insert(clip.get(), associated);
            }
            // Formats without associated data are removed, so associatedDatas holds only formats
            // that have some. An element with no data in any format therefore gets an empty map
            // and no associatedData entry.
            if (datas.isEmpty())
                tables.associatedDatas.remove(format);
            // The layout extent is read after all elements' frames for the format have been
            // computed.
            tables.extents.insert(format, fragment.computedLayoutExtent());
        }
    } catch (...) {
        // On failure the screen is restored and the pass exited before rethrowing, so the fragment
        // is not left in the last format or with an override size.
        restoreScreen();
        for (const QBTClipBaseElementPtr& clip : clips) {
            if (clip)
                QBTElementExportWriter(*clip, &exporter)->exitLayoutFramePassForExporter(&exporter);
        }
        throw;
    }
    // Restoring the default format and scale after the loop leaves the fragment and exporter in
    // the default screen state.
    restoreScreen();
    for (const QBTClipBaseElementPtr& clip : clips) {
        if (clip)
            QBTElementExportWriter(*clip, &exporter)->exitLayoutFramePassForExporter(&exporter);
    }
    return tables;
}

// --- descriptors

QString QBTFragmentWriter_iOS7::writeClipLayoutDescsCodeWithFramesByScreenFormat(
    const QBTLayoutFramesByScreenFormat& frames, const QBTLayoutFlowOffsetsByScreenFormat& offsets,
    const QVariantMap& properties, bool addYOff, bool attachedToTop, bool attachedToBottom,
    const QBTRenderSizesByScreenFormat& renderSizes)
{
    // yOff is appended as source text, so each y and bottom value becomes an expression such as
    // "120+yOff" that the generated app evaluates.
    const QString yOff = addYOff ? QStringLiteral("+yOff") : QString(QLatin1String(""));
    QString code = QStringLiteral("@[\n");
    // There is one array entry per format that has a frame, in ascending format order because the
    // tables are ordered maps. Offsets and render sizes missing for a format read as zero.
    for (auto it = frames.begin(); it != frames.end(); ++it) {
        const QBTMobileScreenFormat format = it.key();
        const double scale = _fragmentPatchPixelsToDeviceScaleForScreenFormat(format);
        const QRectF frame = it.value();
        const QPointF offset = offsets.value(format);
        const QSizeF renderSize = renderSizes.value(format);

        // Elements not attached to the top get NAN in place of a y coordinate.
        const QString y = attachedToTop ? VivuStringFromKMFloatDisplayCoord(frame.y() * scale) + yOff
                                        : QStringLiteral("NAN");
        QString props;
        // The dictionary is written only when there is something to put in it. Properties come out
        // in the QVariantMap's key order, with a separator before every entry except the first.
        if (attachedToBottom || !properties.isEmpty()) {
            props = QStringLiteral(", @{ ");
            QString separator = QLatin1String("");
            for (auto p = properties.begin(); p != properties.end(); ++p) {
                props += ZWFormat(QStringLiteral("%@@\"%@\": %@"), separator,
                                  QBTAppExporter::escapeStringForSourceCode(p.key()),
                                  propertyValueText(p.key(), p.value(), format, scale));
                separator = QStringLiteral(", ");
            }
            if (attachedToBottom) {
                // This is the distance from the frame's bottom edge to the bottom of the render
                // size, scaled. Render height 1136, y 1000 and height 100 at scale 0.5 give (1136
                // − 1000 − 100) × 0.5 = 18.
                const double bottom = (renderSize.height() - frame.y() - frame.height()) * scale;
                props += ZWFormat(QStringLiteral("%@@\"bottomEdgeOffset\": @(%@%@)"), separator,
                                  VivuStringFromKMFloatDisplayCoord(bottom), yOff);
            }
            props += QStringLiteral(" } ");
        }
        // Each entry ends with a source comment naming the format; format 18 gets a fixed text
        // instead of its string id.
        const QString comment = format == 18 ? QStringLiteral("iphone6_portrait")
                                             : QBTCommentSafeString(QBTStringIdForMobileScreenFormat(format));
        // An entry reads @[@format, frame rect, flow offset point, optional properties], with
        // every coordinate multiplied by the format's scale.
        code += ZWFormat(QStringLiteral("@[@%ld, [NSValue valueWithCGRect:CGRectMake(%@, %@, %@, %@)], "
                                        "[NSValue valueWithCGPoint:CGPointMake(%@, %@)]%@],  // %@\n"),
                         static_cast<qint64>(format), VivuStringFromKMFloatDisplayCoord(frame.x() * scale), y,
                         VivuStringFromKMFloatDisplayCoord(frame.width() * scale),
                         VivuStringFromKMFloatDisplayCoord(frame.height() * scale),
                         VivuStringFromKMFloatDisplayCoord(offset.x() * scale),
                         VivuStringFromKMFloatDisplayCoord(offset.y() * scale), props, comment);
    }
    code += QStringLiteral("]");
    return code;
}

QVariantMap QBTFragmentWriter_iOS7::layoutPropertiesForClip(const QBTClipBaseElement& clip,
                                                            const QList<QBTMobileScreenFormat>& formats,
                                                            QBTAppExporter* exporter)
{
    QVariantMap properties;
    // An element in the layout flow is marked inFlow. It is also marked floats when it follows the
    // flow without contributing to it.
    const bool inFlow = clip.followsLayoutFlow();
    if (inFlow) {
        properties.insert(QStringLiteral("inFlow"), true);
        if (!clip.contributesToLayoutFlow())
            properties.insert(QStringLiteral("floats"), true);
    }
    if (QBTElementExportWriter(clip, exporter)->fitHeightToContentInExportedApp())
        properties.insert(QStringLiteral("fitHeightToContent"), true);
    // Keyline offsets apply only outside the flow, and only for an edge whose priority rule uses
    // the custom constrainer. Edge 3's rule feeds the kKeylineTop entry and edge 4's rule feeds
    // the kKeylineBottom entry.
    if (!inFlow) {
        const QBTLayoutRulePtr top = clip.priorityRuleForEdge(3);
        if (top && top->constrainer() == QBTLayoutConstrainerCustom)
            properties.insert(kKeylineTop, keylineOffsets(*top, formats));
        const QBTLayoutRulePtr bottom = clip.priorityRuleForEdge(4);
        if (bottom && bottom->constrainer() == QBTLayoutConstrainerCustom)
            properties.insert(kKeylineBottom, keylineOffsets(*bottom, formats));
    }
    return properties;
}

QString QBTFragmentWriter_iOS7::writeAssociatedDataArrayCode(const QBTAssociatedDataByScreenFormat& associatedDatas,
                                                             qint64 indent)
{
    // Each format's entry is indented by `indent` spaces. Numeric values, booleans included,
    // become number literals such as @YES, @3 or @0.5; everything else becomes an escaped string
    // literal of its text.
    const QString pad(indent, QLatin1Char(' '));
    QString code = QStringLiteral("@[\n");
    for (auto it = associatedDatas.begin(); it != associatedDatas.end(); ++it) {
        code += ZWFormat(QStringLiteral("%@@[@%ld, @{\n"), pad, static_cast<qint64>(it.key()));
        // A format's associated data is read as a map, so data of any other type gives an empty
        // dictionary for that format.
        const QVariantMap entries = it.value().toMap();
        for (auto e = entries.begin(); e != entries.end(); ++e) {
            const QString key = QBTAppExporter::escapeStringForSourceCode(e.key());
            if (isNumber(e.value()))
                code += ZWFormat(QStringLiteral("%@  @\"%@\": @%@,\n"), pad, key, numberLiteralText(e.value()));
            else
                code += ZWFormat(QStringLiteral("%@  @\"%@\": @\"%@\",\n"), pad, key,
                                 QBTAppExporter::escapeStringForSourceCode(e.value().toString()));
        }
        code += QStringLiteral("  }],\n");
    }
    code += QStringLiteral("]");
    return code;
}
