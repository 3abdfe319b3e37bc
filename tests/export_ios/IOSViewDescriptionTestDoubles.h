#pragma once

#include "IOSExportTestSupport.h"
#include "PlinthRecordingElement.h"
#include "QBTAndroidFragmentWriterNeighbours.h"
#include "QBTColorable.h"
#include "QBTDataSheetNode.h"
#include "QBTFragmentNeighbours.h"
#include "QBTIOSViewDescriptionNeighbours.h"
#include "QBTNestedLayoutHooks.h"
#include "QBTIOSViewDescriptionWriter.h"
#include "QBTPatternClip.h"
#include "QBTPatternClipExport.h"
#include "QBTShadow.h"

// Doubles for the element kinds, screens and layout code that element view descriptions and the data-bound
// sections of a view controller ask.

// The controller writer's layout code: a descriptor that names what it was given, and nested overrides
// that name the nested screen.
class RecordingLayoutDescriptors : public QBTIOSLayoutDescriptorWriting {
public:
    struct Call {
        QVariantMap properties;
        bool addYOff = false;
        bool attachedToTop = false;
        bool attachedToBottom = false;
        QList<QBTMobileScreenFormat> formats;
    };
    QList<Call> calls;
    QStringList nestedScreens;

    QString writeClipLayoutDescsCode(const QBTLayoutFramesByScreenFormat& frames,
                                     const QMap<QBTMobileScreenFormat, QPointF>&, const QVariantMap& properties,
                                     bool addYOff, bool attachedToTop, bool attachedToBottom,
                                     const QMap<QBTMobileScreenFormat, QSizeF>&) override
    {
        calls.append({properties, addYOff, attachedToTop, attachedToBottom, frames.keys()});
        return QStringLiteral("@[]");
    }
    QString writeClipLayoutDescsCodeForNestedFragment(const std::shared_ptr<QBTFragment>& nested,
                                                      const QList<QBTMobileScreenFormat>&, QBTClipBaseElement&,
                                                      const QBTLayoutFramesByScreenFormat&, QBTAppExporter*) override
    {
        nestedScreens.append(nested->name());
        return QStringLiteral("NSMutableDictionary *overrides = [NSMutableDictionary dictionary];\n");
    }
};

// A coloured element whose colour the recording hooks write.
class ColoredRecordingElement : public PlinthRecordingElementWith<QBTIOSColorUpdateHook, QBTIOSTextUpdateHook>,
                                public QBTColorable {
public:
    qint64 clipColorType() const override { return colorType; }
    bool useCustomColor() const override { return false; }
    ZWColor customColor() const override { return ZWColor(); }
    bool useDataSlotColor() const override { return slot != nullptr; }
    ZWObjectPtr colorSourceDataSlot() const override { return slot; }
    ZWColor appColorForClipColorType(qint64 type) const override { return QBTClipBaseElement::appColorForClipColorType(type); }

    qint64 colorType = 2;
    ZWObjectPtr slot;
};

// A recording element with a shadow of its own.
class ShadowedRecordingElement : public PlinthRecordingElementWith<QBTIOSTakeValuesFromDataSheetHook>,
                                 public QBTElementShadowing {
public:
    quint64 elementShadowType() const override { return shadowType; }
    std::shared_ptr<QBTShadow> elementShadow() const override { return shadow; }

    quint64 shadowType = 2;
    std::shared_ptr<QBTShadow> shadow = std::make_shared<QBTShadow>();
};

// A pattern whose view class is always written (by its writer).
class WrittenPatternClip : public QBTPatternClip {
    ZW_OBJECT(WrittenPatternClip, QBTPatternClip)
};

class WrittenPatternClipExport : public QBTPatternClipExport {
public:
    using Model = WrittenPatternClip;
    explicit WrittenPatternClipExport(WrittenPatternClip& clip) : QBTPatternClipExport(clip) {}
    bool exportAsIOSClassNamed(const QString&, QBTAppExporter*, ZWError*) override { return true; }
};

// A stencil: a screen with a content size of its own.
class TestStencilScreen : public ExportTestScreen, public QBTStencilContentSizing {
public:
    explicit TestStencilScreen(const QString& name) : ExportTestScreen(name) {}
    QSizeF contentSizeInPoints() const override { return contentSize; }
    void setOverrideContentSizeInPoints(const QSizeF&) override {}
    bool generatesDataSheetMethods() const override { return true; }

    QSizeF contentSize = QSizeF(320, 88);
};

// A List/Grid element: a nested block over a data sheet, answering the list hooks from its script.
class TestListGridElement
    : public PlinthRecordingElementWith<QBTIOSNestedViewInitHook, QBTIOSLayoutRepositionHook, QBTIOSSaveValuesToDataSheetHook,
                                        QBTIOSTakeValuesFromDataSheetHook>,
      public QBTNestedFragmentHolding,
      public QBTListFragmentHolding,
      public QBTDataSheetSourcing,
      public QBTIOSListGridExporting {
public:
    std::shared_ptr<QBTFragment> nestedFragment() const override { return nested; }
    void setNestedFragment(const std::shared_ptr<QBTFragment>& fragment) override { nested = fragment; }
    std::shared_ptr<QBTFragment> headFragment() const override { return head; }
    std::shared_ptr<QBTFragment> tailFragment() const override { return tail; }
    std::shared_ptr<QBTDataSheetNode> sourceDataSheet() const override { return sheet; }
    bool takeContentsFromDataSheet() const override { return sheet != nullptr; }
    qint64 gridDisplayType() const override { return displayType; }
    bool focusesOnUpdatedRow() const override { return focuses; }
    bool rowOrderReversed() const override { return reversed; }

    std::shared_ptr<QBTFragment> nested, head, tail;
    std::shared_ptr<QBTDataSheetNode> sheet;
    qint64 displayType = 0;
    bool focuses = false;
    bool reversed = false;
};

// Registers the writers of the doubles above (and of the recording elements and the export test
// doubles), after every writer of the model.
void RegisterViewDescriptionTestWriters();
