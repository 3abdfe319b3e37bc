/*
 * Builds the picker's sub-patch, archives its properties through the class's property table, and
 * turns linked values into the text the editor shows. didCreateSubpatch rebuilds the layers. Each
 * layout writes the kind's placeholder and moves the text layer, while
 * takeContentsFromDataLinkageValue overwrites that text with a display form. Date and time values
 * pass through _dateFormStorageString and then _displayStringFromDate. List values are matched
 * against the data sheet's rows by the display column's text.
 */
#include "QBTPickerClip.h"

#include "QBTDataSheetNode.h"
#include "TBNNode.h"
#include "QBTSheetRow.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWCoder.h"
#include "ZWLog.h"

#include <QRegularExpression>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTPickerClip, QBTExpandingTextClip)

const QString QBTPickerClip::kShapeLayerName = QStringLiteral("shape");
const QString QBTPickerClip::kDatePlaceholder = QStringLiteral("Jan 1, 2016");
const QString QBTPickerClip::kTimePlaceholder = QStringLiteral("1:23 AM");
const QString QBTPickerClip::kStorageDatePattern = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.000'Z'");
const QString QBTPickerClip::kStorageTimePattern = QStringLiteral("HH:mm:00.000'Z'");

namespace {

// The value column's archive key is held in one constant because initWithCoder also asks whether
// the archive contains it.
const QString kColumnKey = QStringLiteral("QBT::dataSheetColumnName");
// Text and placeholder sit this far from the frame's origin, in points.
constexpr double kTextOffsetX = 1.0;
// applyLayoutFrame multiplies these by pxPerPt and rounds each one: at 2 px per point the text
// sits 2 px right and 8 px down (7.5 rounds to 8).
constexpr double kTextOffsetY = 3.75;

VivuLayerTransformNode* transformOf(const std::shared_ptr<VivuLayer>& layer)
{
    // Null when the layer is null, has no transform node, or has a transform node of another type;
    // callers then leave the position alone.
    return layer ? dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get()) : nullptr;
}

QString textOfCell(const QVariant& value)
{
    // Every cell and every linked value goes through this one conversion, so list matching
    // compares texts made the same way.
    return QBTTextOfDataLinkageValue(value);
}

} // namespace

QBTPickerClip::QBTPickerClip() = default;
QBTPickerClip::~QBTPickerClip() = default;

void QBTPickerClip::defineProperties(ZWClassInfo& info)
{
    using T = QBTPickerClip;
    info.addProperty("pickerType", &T::pickerTypeValue, &T::setPickerType)
        .archived("QBT::pickerType")
        .options({{QStringLiteral("Date"), 0}, {QStringLiteral("Time"), 1}, {QStringLiteral("List"), 2}})
        .inspectable();
    // Documents from before the titles could be set keep the usual ones.
    info.addProperty("okButtonTitle", &T::okButtonTitle, &T::setOkButtonTitle)
        .archived("QBT::okButtonTitle")
        .keptWhenMissing()
        .inspectable();
    info.addProperty("cancelButtonTitle", &T::cancelButtonTitle, &T::setCancelButtonTitle)
        .archived("QBT::cancelButtonTitle")
        .keptWhenMissing()
        .inspectable();
    info.addProperty("dataSheet", &T::dataSheet, &T::setDataSheet)
        .archived("QBT::dataSheet", ZWArchiveOption::Conditional)
        .inspectable();
    info.addProperty("dataSheetColumnName", &T::dataSheetColumnName, &T::setDataSheetColumnName)
        .archived(kColumnKey)
        .inspectable();
    // Unlike the value column, the label column is archived but not marked inspectable.
    info.addProperty("dataSheetLabelColumnName", &T::dataSheetLabelColumnName, &T::setDataSheetLabelColumnName)
        .archived("QBT::dataSheetLabelColumnName");
    info.addProperty("displayOnly", &T::displayOnly, &T::setDisplayOnly).archived("QBT::displayOnly").inspectable();
    info.addProperty("minDateDataSlot", &T::minDateDataSlot, &T::setMinDateDataSlot)
        .archived("QBT::minDateDataSlot", ZWArchiveOption::Conditional)
        .inspectable();
    info.addProperty("maxDateDataSlot", &T::maxDateDataSlot, &T::setMaxDateDataSlot)
        .archived("QBT::maxDateDataSlot", ZWArchiveOption::Conditional)
        .inspectable();
    info.addProperty("savesContentToDataSlot", &T::savesContentToDataSlot, &T::setSavesContentToDataSlot)
        .archived("QBT::savesContentToDataSlot")
        .inspectable();
}

// --- archive

void QBTPickerClip::encodeWithCoder(ZWCoder& coder) const
{
    // The base class's state is written first and the table properties after it; initWithCoder
    // reads them in the same order.
    QBTExpandingTextClip::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTPickerClip::initWithCoder(ZWCoder& coder)
{
    // A failure in the base decode, in the property decode or in the coder itself rejects the
    // archive before the column fallback runs.
    if (!QBTExpandingTextClip::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()) ||
        coder.hasFailed())
        return false;
    // The fallback runs only when the key is absent, so an archived empty name stays empty; a
    // sheet with no user-ordered columns also leaves the name empty.
    if (!coder.containsValueForKey(kColumnKey) && m_dataSheet) {
        const QStringList columns = m_dataSheet->userOrderedColumnNames();
        m_dataSheetColumnName = columns.isEmpty() ? QString() : columns.first();
    }
    return true;
}

QStringList QBTPickerClip::elementSpecificInteractionUILabels() const
{
    // The single element-specific interaction (the bit in supportedInteractionsMask) is offered
    // under these two labels.
    return {QStringLiteral("Selection Change"), QStringLiteral("When user changes selection")};
}

// --- layers

void QBTPickerClip::didCreateSubpatch()
{
    // The layers can only be built once the sub-patch exists.
    _createRenderLayers();
}

void QBTPickerClip::_createRenderLayers()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    // Iterates over a copy of the layer list, so removing layers does not disturb the list the
    // loop walks.
    for (const VivuLayerPtr& layer : QList<VivuLayerPtr>(patch->layers()))
        patch->removeLayer(layer);
    auto shape = VivuLayer::create<VivuShapeLayer>(kShapeLayerName);
    patch->addLayer(shape);
    if (VivuLayerTransformNode* transform = transformOf(shape))
        transform->setCenterPoint(QPointF(0, 0));
    // Added last, so it is the first layer.
    auto text = VivuLayer::create<VivuTextLayer>(kTextLayerName);
    patch->addLayer(text);
    // With the anchor at (0, 0), the centre point that applyLayoutFrame sets places the text by
    // its anchor corner.
    if (VivuLayerTransformNode* transform = transformOf(text)) {
        transform->setAnchorPoint(QPointF(0, 0));
        transform->setCenterPoint(QPointF(0, 0));
    }
}

std::shared_ptr<VivuLayer> QBTPickerClip::_contentLayer() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    // Null without a sub-patch or when the sub-patch has no layers.
    return patch && !patch->layers().isEmpty() ? patch->layers().last() : nullptr;
}

// --- layout and linked values

QString QBTPickerClip::displayColumnName() const
{
    // An empty label column falls back to the value column; when both are empty the name is empty,
    // and hasListRows then treats the picker as having no list.
    return m_dataSheetLabelColumnName.isEmpty() ? m_dataSheetColumnName : m_dataSheetLabelColumnName;
}

bool QBTPickerClip::hasListRows() const
{
    // Short-circuits, so numberOfRows is only asked for when a sheet is set.
    return m_pickerType == QBTPickerTypeList && m_dataSheet && m_dataSheet->numberOfRows() > 0 &&
           !displayColumnName().isEmpty();
}

QString QBTPickerClip::placeholderText() const
{
    // Date and Time answer fixed samples; List and any unknown type fall through to the sheet.
    switch (m_pickerType) {
    case QBTPickerTypeDate:
        return kDatePlaceholder;
    case QBTPickerTypeTime:
        return kTimePlaceholder;
    default:
        break;
    }
    if (!hasListRows())
        return QString();
    // hasListRows has checked numberOfRows, and this line takes sheetRows().first(); a null first
    // row yields empty text.
    const QBTSheetRowPtr& row = m_dataSheet->sheetRows().first();
    return row ? textOfCell(row->valueForKey(displayColumnName())) : QString();
}

void QBTPickerClip::applyLayoutFrame(const QRectF& frame)
{
    const std::shared_ptr<VivuLayer> layer = textLayer();
    const std::shared_ptr<VivuTextNode> node = textNode();
    const QString placeholder = placeholderText();
    // Every layout puts the placeholder back, replacing any linked value shown; the text is
    // written and the layer notified only when it differs, so an unchanged text sends no
    // modification.
    if (node && node->text() != placeholder) {
        node->setText(placeholder);
        if (layer)
            layer->ownedNodeWasModified(node);
    }
    // Offsets are scaled to pixels and rounded separately, then added to the unrounded frame
    // origin.
    const QPointF position(frame.x() + std::round(kTextOffsetX * pxPerPt()),
                           frame.y() + std::round(kTextOffsetY * pxPerPt()));
    VivuLayerTransformNode* transform = transformOf(layer);
    // transform can only be non-null when layer is, and the layer is notified with its transform
    // node only when the position actually moved.
    if (transform && transform->centerPoint() != position) {
        transform->setCenterPoint(position);
        layer->ownedNodeWasModified(layer->transformNode());
    }
    // The base text's placement would move the text back to the origin: only the frame is stored.
    QBTTextClipBase::applyLayoutFrame(frame);
}

// The type id is ignored. Returns false without a text node, or when the node already shows
// exactly the raw linked text.
bool QBTPickerClip::takeContentsFromDataLinkageValue(const QVariant& value, const QString&)
{
    const std::shared_ptr<VivuTextNode> node = textNode();
    if (!node)
        return false;
    const QString text = textOfCell(value);
    if (node->text() == text)
        return false;
    QString shown;
    // A date or time value that does not read in the exact pattern shows the placeholder. Example:
    // "2016-01-01T00:00:00.000Z" on a Date picker reads as 1 Jan 2016 UTC and shows "Jan 1, 2016".
    if (m_pickerType == QBTPickerTypeDate || m_pickerType == QBTPickerTypeTime) {
        const std::optional<QDateTime> date = _dateFormStorageString(text, m_pickerType);
        shown = date ? _displayStringFromDate(*date, m_pickerType) : placeholderText();
    } else if (hasListRows()) {
        const QString column = displayColumnName();
        const QList<QBTSheetRowPtr>& rows = m_dataSheet->sheetRows();
        // Starts from the first row, so an unmatched value shows the first row's text; the first
        // row whose display-column text equals the value wins.
        QBTSheetRowPtr match = rows.first();
        for (const QBTSheetRowPtr& row : rows)
            if (row && textOfCell(row->valueForKey(column)) == text) {
                match = row;
                break;
            }
        shown = match ? textOfCell(match->valueForKey(column)) : QString();
    }
    // An empty result is written as a single space, not as an empty string.
    node->setText(shown.isEmpty() ? QStringLiteral(" ") : shown);
    if (const std::shared_ptr<VivuLayer> layer = textLayer())
        layer->ownedNodeWasModified(node);
    // Reports a change even when the shown text equals the old one, because the early check
    // compared the raw value, not the display form.
    return true;
}

// --- value formats

std::optional<QDateTime> QBTPickerClip::_dateFormStorageString(const QString& string, quint64 pickerType)
{
    // The patterns read exactly: every field in full, nothing before or after.
    static const QRegularExpression datePattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T00:00:00\\.000Z$"));
    // Seconds must be 00, so "01:23:45.000Z" does not read. "25:00:00.000Z" matches the pattern
    // but is rejected by the QTime check below.
    static const QRegularExpression timePattern(QStringLiteral("^(\\d{2}):(\\d{2}):00\\.000Z$"));
    // Only type 0 is read as a date; Time, List and any other number are read as a time.
    if (pickerType == QBTPickerTypeDate) {
        const QRegularExpressionMatch m = datePattern.match(string);
        if (!m.hasMatch())
            return std::nullopt;
        // QDate checks the calendar: "2016-02-30T00:00:00.000Z" matches the pattern but gives an
        // invalid date and no result.
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!date.isValid())
            return std::nullopt;
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    }
    const QRegularExpressionMatch m = timePattern.match(string);
    if (!m.hasMatch())
        return std::nullopt;
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt());
    if (!time.isValid())
        return std::nullopt;
    // A time alone falls on the first day of the reference calendar.
    return QDateTime(QDate(1970, 1, 1), time, Qt::UTC);
}

QString QBTPickerClip::_displayStringFromDate(const QDateTime& date, quint64 pickerType)
{
    // Fixed English forms: the same on every machine, whatever its locale data.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Converts to UTC first, so a date from another zone shows its UTC day and time.
    const QDateTime utc = date.toUTC();
    if (pickerType == QBTPickerTypeDate) {
        const QDate d = utc.date();
        // month() runs from 1 to 12 and maps to indices 0 to 11; the day is not zero-padded, as in
        // "Jan 1, 2016".
        return QStringLiteral("%1 %2, %3").arg(QLatin1String(months[d.month() - 1])).arg(d.day()).arg(d.year());
    }
    if (pickerType == QBTPickerTypeTime) {
        const QTime t = utc.time();
        // Hours 0 and 12 both show as 12: 00:05 gives "12:05 AM", 12:30 gives "12:30 PM" and 13:23
        // gives "1:23 PM"; minutes are padded to two digits.
        const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        return QStringLiteral("%1:%2 %3")
            .arg(hour12)
            .arg(t.minute(), 2, 10, QLatin1Char('0'))
            .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    }
    return QString();
}
