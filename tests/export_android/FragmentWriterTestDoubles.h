#pragma once

#include "PlinthRecordingElement.h"
#include "QBTAndroidFragmentWriterNeighbours.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTSingleClipContainer.h"

#include <QSizeF>
#include <stdexcept>

// A screen laid out by the real engine, holding the elements a test places into its groups ("Foreground",
// "Scroll Flow", "Background").
class WriterTestScreen : public QBTFragment {
    ZW_OBJECT(WriterTestScreen, QBTFragment)
public:
    explicit WriterTestScreen(const QString& name = QString()) : QBTFragment(name) {}

    QList<QBTClipContainerPtr> clipContainers() const override { return containers; }
    QBTClipContainerPtr deviceStatusBarClipContainer() const override { return statusBar; }
    QString writeAndroidOnStartCodeWithExporter(QBTAppExporter*) override { return onStartCode; }
    QString writeAndroidAdditionalMethodsCodeWithExporter(QBTAppExporter*) override { return additionalMethods; }

    // A single container holding the element, appended to the list and to the group.
    QBTSingleClipContainerPtr place(const QBTClipBaseElementPtr& element, const QString& group = QStringLiteral("Foreground"));

    QList<QBTClipContainerPtr> containers;
    QBTClipContainerPtr statusBar;
    QString onStartCode;
    QString additionalMethods;
};

// A stencil: a screen that nested blocks and lists show, of a size in points.
class WriterTestStencil : public WriterTestScreen, public QBTNestableFragmentTraits, public QBTStencilContentSizing {
    ZW_OBJECT(WriterTestStencil, WriterTestScreen)
public:
    explicit WriterTestStencil(const QString& name = QString()) : WriterTestScreen(name) {}
    bool canBeNestedInsideFragment(const QBTFragment*) const override { return true; }
    QSizeF contentSizeInPoints() const override { return size; }
    void setOverrideContentSizeInPoints(const QSizeF& value) override { overrideSize = value; }

    QSizeF size = QSizeF(144, 90);
    QSizeF overrideSize;
};

// A nested block (known by its class name) showing a stencil, exported as a standard FrameLayout.
class NestedBlockTestClip : public PlinthRecordingElementWith<QBTAndroidStandardWidgetHook, QBTAndroidSaveValuesToDataSheetHook>,
                            public QBTNestedFragmentHolding,
                            public QBTDataSheetSourcing,
                            public QBTNestedFragmentContentSizing {
    ZW_OBJECT(NestedBlockTestClip, QBTClipBaseElement)
public:
    NestedBlockTestClip();
    std::shared_ptr<QBTFragment> nestedFragment() const override { return stencil; }
    void setNestedFragment(const std::shared_ptr<QBTFragment>& fragment) override { stencil = fragment; }
    std::shared_ptr<QBTDataSheetNode> sourceDataSheet() const override { return sheet; }
    bool takeContentsFromDataSheet() const override { return takesContents; }
    void applyOverrideContentSizeToFragment(QBTFragment&, const QSizeF& layoutSize, QBTMobileScreenFormat) override
    {
        appliedSizes.append(layoutSize);
    }

    std::shared_ptr<QBTFragment> stencil;
    std::shared_ptr<QBTDataSheetNode> sheet;
    bool takesContents = false;
    QList<QSizeF> appliedSizes;
};

// A list or grid: a subclass of the nested block by class name.
class ListTestClip : public NestedBlockTestClip {
    ZW_OBJECT(ListTestClip, NestedBlockTestClip)
};

// A fixed text exported as a TextView, which may fade out at its bottom.
class FixedTextTestClip : public PlinthRecordingElementWith<QBTAndroidStandardWidgetHook>, public QBTTextFadingOut {
    ZW_OBJECT(FixedTextTestClip, QBTClipBaseElement)
public:
    FixedTextTestClip();
    bool fadeOutBottom() const override { return fades; }
    bool fades = false;
};

// An element whose frame hook throws once asked.
class ThrowingTestClip : public PlinthPlainRecordingElement {
public:
    QRectF layoutFrameForExporter(QBTAppExporter*, QVariant*) const override
    {
        throw std::runtime_error("frame hook failed");
    }
};
