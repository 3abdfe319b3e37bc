#pragma once

#include "QBTExpandingTextClip.h"
#include "QBTIOSViewDescriptionNeighbours.h"

#include <QDateTime>
#include <optional>

class QBTDataSheetNode;
class TBNNode;

// What a picker chooses.
enum QBTPickerType : quint64 {
    QBTPickerTypeDate = 0,
    QBTPickerTypeTime = 1,
    QBTPickerTypeList = 2, // a value of one column of a data sheet
};

// "Picker": a text that shows one value and, in the exported app, lets the user choose a new one with a
// date picker, a time picker or a list made from a column of a data sheet. In the editor it shows a
// placeholder of its kind (a fixed date or time, or the first row's value of the sheet's column); linked
// values replace that until the next layout.
//
// Values travel as strings: dates "yyyy-MM-dd'T'HH:mm:ss.000'Z'" (the editor reads only midnight ones),
// times "HH:mm:00.000'Z'", list values as the text of the chosen cell. The editor reads and shows them in
// UTC with fixed English patterns, whatever the machine's locale.
//
// The sub-patch holds a text layer "text" (first) and an empty shape layer "shape" (last). Its box keeps
// the height the layout gives it. Main thread only.
class QBTPickerClip : public QBTExpandingTextClip, public QBTIOSPickerDateBounds {
    ZW_OBJECT(QBTPickerClip, QBTExpandingTextClip)
public:
    static const QString kShapeLayerName;    // "shape"
    static const QString kDatePlaceholder;   // "Jan 1, 2016"
    static const QString kTimePlaceholder;   // "1:23 AM"
    static const QString kStorageDatePattern; // "yyyy-MM-dd'T'HH:mm:ss.000'Z'" (the apps)
    static const QString kStorageTimePattern; // "HH:mm:00.000'Z'"

    QBTPickerClip();
    ~QBTPickerClip() override;
    static void defineProperties(ZWClassInfo& info);

    // --- archive
    void encodeWithCoder(ZWCoder& coder) const override;
    // An archive without a column but with a sheet takes the sheet's first user-ordered column; one
    // without titles keeps "OK" and "Cancel".
    bool initWithCoder(ZWCoder& coder) override;

    // --- fixed answers
    QString displayableTypeString() const override { return QStringLiteral("Picker"); }
    QString layerUIControllerClassName() const override { return QStringLiteral("QBTLayerUIController_Clip"); }
    bool useFixedLayoutHeight() const override { return true; }
    bool isDataCollectionSource() const override { return true; }
    bool supportsLocalization() const override { return false; }
    // The element-specific interaction only.
    quint64 supportedInteractionsMask() const override { return 0x40000000; }
    QStringList elementSpecificInteractionUILabels() const override;
    // Whether the exported picker reacts to touches itself (it opens its chooser).
    bool implementsCustomTouchInteractions() const { return !m_displayOnly; }

    // --- layers
    void didCreateSubpatch() override;
    // Replaces every layer of the sub-patch with the text layer (first) and the shape layer (last).
    void _createRenderLayers();
    // The last layer of the sub-patch.
    std::shared_ptr<VivuLayer> _contentLayer() const;

    // --- layout and linked values
    // The placeholder of the kind, then the text at the frame's origin moved by (1, 3.75) points, each
    // offset rounded to whole pixels.
    void applyLayoutFrame(const QRectF& frame) override;
    // What the editor shows until a value is linked: a fixed date or time, or the first row's value of the
    // display column of a list's sheet (empty without one).
    QString placeholderText() const;
    // Shows a linked value in the form the exported app would: dates and times that read in the editor's
    // pattern in display form (else the placeholder), list values matched against the sheet (else its
    // first row). Answers whether the text changed.
    bool takeContentsFromDataLinkageValue(const QVariant& value, const QString& typeId) override;

    // --- value formats
    // The date a stored value names (UTC), read with the editor's pattern of the kind: dates at midnight
    // for type 0, times for any other type; none when it does not read.
    static std::optional<QDateTime> _dateFormStorageString(const QString& string, quint64 pickerType);
    // A date in display form: "Jan 1, 2016" for type 0, "1:23 AM" for type 1, in UTC and in English
    // whatever the locale; empty for other types.
    static QString _displayStringFromDate(const QDateTime& date, quint64 pickerType);

    // --- properties
    // (the table's getter; pickerType() answers the same)
    quint64 pickerTypeValue() const { return m_pickerType; }
    void setPickerType(quint64 type) { m_pickerType = type; }
    QString okButtonTitle() const { return m_okButtonTitle; }
    void setOkButtonTitle(const QString& title) { m_okButtonTitle = title; }
    QString cancelButtonTitle() const { return m_cancelButtonTitle; }
    void setCancelButtonTitle(const QString& title) { m_cancelButtonTitle = title; }
    std::shared_ptr<QBTDataSheetNode> dataSheet() const { return m_dataSheet; }
    void setDataSheet(const std::shared_ptr<QBTDataSheetNode>& sheet) { m_dataSheet = sheet; }
    QString dataSheetColumnName() const { return m_dataSheetColumnName; }
    void setDataSheetColumnName(const QString& name) { m_dataSheetColumnName = name; }
    QString dataSheetLabelColumnName() const { return m_dataSheetLabelColumnName; }
    void setDataSheetLabelColumnName(const QString& name) { m_dataSheetLabelColumnName = name; }
    bool displayOnly() const { return m_displayOnly; }
    void setDisplayOnly(bool value) { m_displayOnly = value; }
    // The date bounds: data slots, or project nodes that offer named slots (a user's).
    std::shared_ptr<TBNNode> minDateDataSlot() const override { return m_minDateDataSlot; }
    void setMinDateDataSlot(const std::shared_ptr<TBNNode>& slot) { m_minDateDataSlot = slot; }
    std::shared_ptr<TBNNode> maxDateDataSlot() const override { return m_maxDateDataSlot; }
    void setMaxDateDataSlot(const std::shared_ptr<TBNNode>& slot) { m_maxDateDataSlot = slot; }
    bool savesContentToDataSlot() const { return m_savesContentToDataSlot; }
    void setSavesContentToDataSlot(bool value) { m_savesContentToDataSlot = value; }

    // --- QBTIOSPickerDateBounds
    qint64 pickerType() const override { return qint64(m_pickerType); }

private:
    // The column the editor shows: the label column when set, else the value column.
    QString displayColumnName() const;
    // Whether the picker lists a sheet that has rows and a display column.
    bool hasListRows() const;

    quint64 m_pickerType = QBTPickerTypeDate;
    QString m_okButtonTitle = QStringLiteral("OK");
    QString m_cancelButtonTitle = QStringLiteral("Cancel");
    std::shared_ptr<QBTDataSheetNode> m_dataSheet;
    QString m_dataSheetColumnName;
    QString m_dataSheetLabelColumnName;
    bool m_displayOnly = false;
    std::shared_ptr<TBNNode> m_minDateDataSlot;
    std::shared_ptr<TBNNode> m_maxDateDataSlot;
    bool m_savesContentToDataSlot = false;
};

using QBTPickerClipPtr = std::shared_ptr<QBTPickerClip>;
