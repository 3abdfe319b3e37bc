#pragma once

#include "PlinthRecordingElement.h"
#include "QBTAndroidFragmentWriterNeighbours.h"
#include "QBTFragment.h"
#include "QBTFragmentExport.h"
#include "QBTFragmentNeighbours.h"
#include "QBTGridContainerClip.h"
#include "QBTNestedLayoutHooks.h"
#include "QBTSingleClipContainer.h"
#include "QBTTextFadingOut.h"

#include <QSizeF>

// A screen laid out by the real engine, holding the elements a test places into its groups ("Foreground",
// "Scroll Flow", "Background"); its writer hands over the start code and the additional methods given.
class WriterTestScreen : public QBTFragment {
    ZW_OBJECT(WriterTestScreen, QBTFragment)
public:
    explicit WriterTestScreen(const QString& name = QString()) : QBTFragment(name) {}

    QList<QBTClipContainerPtr> clipContainers() const override { return containers; }
    QBTClipContainerPtr deviceStatusBarClipContainer() const override { return statusBar; }

    // A single container holding the element, appended to the list and to the group.
    QBTSingleClipContainerPtr place(const QBTClipBaseElementPtr& element, const QString& group = QStringLiteral("Foreground"));

    QList<QBTClipContainerPtr> containers;
    QBTClipContainerPtr statusBar;
    QString onStartCode;
    QString additionalMethods;
};

class WriterTestScreenExport : public QBTFragmentExport {
public:
    using Model = WriterTestScreen;
    explicit WriterTestScreenExport(WriterTestScreen& screen) : QBTFragmentExport(screen), m_screen(screen) {}
    QString writeAndroidOnStartCodeWithExporter(QBTAppExporter*) override { return m_screen.onStartCode; }
    QString writeAndroidAdditionalMethodsCodeWithExporter(QBTAppExporter*) override
    {
        return m_screen.additionalMethods;
    }

private:
    WriterTestScreen& m_screen;
};

// Registers the writers of the recording elements and of the screen above (with every writer of the
// model).
void RegisterFragmentWriterTestWriters();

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

// The nested block's and the list's Android answers in these tests: a standard FrameLayout (their own
// export code is written elsewhere).
class NestedBlockTestWriter : public QBTClipBaseElementExport, public QBTAndroidStandardWidgetHook {
public:
    using Model = QBTNestingContainerClip;
    using QBTClipBaseElementExport::QBTClipBaseElementExport;
    bool isExportableAsStandardAndroidWidget() const override { return true; }
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter*, const QString&, ZWError*) override;
};

// A fixed text exported as a TextView, which may fade out at its bottom.
class FixedTextTestClip : public PlinthRecordingElementWith<QBTAndroidStandardWidgetHook>, public QBTTextFadingOut {
    ZW_OBJECT(FixedTextTestClip, PlinthRecordingElementBase)
public:
    FixedTextTestClip();
    bool fadeOutBottom() const override { return fades; }
    bool fades = false;
};

// An element whose frame hook (its writer's) throws once asked.
class ThrowingTestClip : public PlinthPlainRecordingElement {
public:
    std::shared_ptr<QBTExportWriter> makeRecordingWriter() override;
};
