#pragma once

#include "IOSExportTestSupport.h"
#include "IOSViewControllerTestDoubles.h"
#include "QBTAndroidFragmentWriterNeighbours.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTClipContainer.h"
#include "QBTFragmentNeighbours.h"
#include "QBTFragmentWriter_iOS7.h"
#include "QBTNestedLayoutHooks.h"
#include "VivuTiledPatch.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <stdexcept>

// A screen whose layout is a table: applying a format records it and sets the extent of the format (or
// `defaultExtent`). Its status bar is a container of the test's.
class TableLayoutScreen : public QBTMenuFragment {
public:
    explicit TableLayoutScreen(const QString& name = QStringLiteral("Home")) : QBTMenuFragment(name)
    {
        setSupportsPortraitLayouts(true);
        setDefaultScreenFormat(18);
    }
    void applyScreenFormat(QBTMobileScreenFormat format) override
    {
        applied = format;
        appliedFormats.append(format);
        _setComputedLayoutExtent(extents.value(format, defaultExtent));
    }
    QBTClipContainerPtr deviceStatusBarClipContainer() const override { return statusBar; }

    QBTMobileScreenFormat applied = 0;
    QList<QBTMobileScreenFormat> appliedFormats;
    QMap<QBTMobileScreenFormat, double> extents;
    double defaultExtent = 900;
    QBTClipContainerPtr statusBar;
};

// A reusable block: a table screen that other screens nest, with its own content size that a nesting
// element may override.
class TableLayoutStencil : public TableLayoutScreen,
                           public QBTNestableFragmentTraits,
                           public QBTStencilContentSizing {
public:
    using TableLayoutScreen::TableLayoutScreen;
    bool canBeNestedInsideFragment(const QBTFragment*) const override { return true; }
    QSizeF contentSizeInPoints() const override { return QSizeF(320, 120); }
    void setOverrideContentSizeInPoints(const QSizeF& size) override
    {
        overrideSize = size;
        overrideSizes.append(size);
    }
    std::optional<QSizeF> renderSizeForFormat(QBTMobileScreenFormat format) const override
    {
        if (!overrideSize.isEmpty())
            return overrideSize * 2;
        return TableLayoutScreen::renderSizeForFormat(format);
    }
    QSizeF overrideSize;
    QList<QSizeF> overrideSizes;
};

// An element whose frame in a format (its writer's answer) comes from a table (the frame of the screen's
// applied format, else `frame`), with associated data per format; it may throw while its frame is taken.
class TableLayoutElement : public QBTClipBaseElement {
    ZW_OBJECT(TableLayoutElement, QBTClipBaseElement)
public:
    const TableLayoutScreen* screen = nullptr;
    QRectF frame{20, 40, 200, 100};
    QMap<QBTMobileScreenFormat, QRectF> frames;
    QMap<QBTMobileScreenFormat, QVariant> data;
    QBTMobileScreenFormat throwInFormat = 0;
    int entered = 0;
    int exited = 0;
};
inline ZW_DEFINE_CLASS(TableLayoutElement, QBTClipBaseElement)

class TableLayoutElementExport : public QBTClipBaseElementExport {
public:
    using Model = TableLayoutElement;
    explicit TableLayoutElementExport(TableLayoutElement& element)
        : QBTClipBaseElementExport(element), m_element(element)
    {
    }
    QRectF layoutFrameForExporter(QBTAppExporter*, QVariant* associatedData) const override
    {
        const QBTMobileScreenFormat format = m_element.screen ? m_element.screen->applied : 0;
        if (m_element.throwInFormat && format == m_element.throwInFormat)
            throw std::runtime_error("frame cannot be taken");
        if (associatedData && m_element.data.contains(format))
            *associatedData = m_element.data.value(format);
        return m_element.frames.value(format, m_element.frame);
    }
    void enterLayoutFramePassForExporter(QBTAppExporter*) override { ++m_element.entered; }
    void exitLayoutFramePassForExporter(QBTAppExporter*) override { ++m_element.exited; }

private:
    TableLayoutElement& m_element;
};

// A nested block: shows a stencil and gives it the size of its own frame.
class TableLayoutNestingElement : public TableLayoutElement,
                                  public QBTNestedFragmentHolding,
                                  public QBTNestedFragmentContentSizing {
public:
    std::shared_ptr<QBTFragment> nestedFragment() const override { return nested; }
    void setNestedFragment(const std::shared_ptr<QBTFragment>& fragment) override { nested = fragment; }
    void applyOverrideContentSizeToFragment(QBTFragment& fragment, const QSizeF& size, QBTMobileScreenFormat) override
    {
        if (auto* stencil = dynamic_cast<TableLayoutStencil*>(&fragment))
            stencil->setOverrideContentSizeInPoints(size / 2);
    }
    std::shared_ptr<QBTFragment> nested;
};

// The status bar's container: its one entry.
class StatusBarTestContainer : public QBTClipContainer {
public:
    QList<QBTClipBaseElementPtr> clipsAndGaps() const override { return entries; }
    QList<QBTClipBaseElementPtr> entries;
};

template <class T = TableLayoutElement>
std::shared_ptr<T> tableElement(const QString& name, const TableLayoutScreen* screen)
{
    auto element = VivuLayer::create<T>(name);
    element->screen = screen;
    return element;
}

// An iOS exporter set up for one screen writer run: the project's state, sources in a temporary folder,
// a fixed clock and the scripted content writer.
struct ViewControllerRun {
    ExportTestProject project;
    QBTAppExporter_iOS7 exporter;
    QTemporaryDir folder;
    std::shared_ptr<ScriptedViewControllerContentFactory> content = std::make_shared<ScriptedViewControllerContentFactory>();

    ViewControllerRun()
    {
        RegisterIOSExportTestWriters();
        QBTExportWriterRegistry::shared().registerWriter<TableLayoutElementExport>();
        project.root->setAppShortCopyright(QStringLiteral("Zebra Works"));
        exporter._initExportStateWithAppPatch(*project.graph, folder.path(), {}, true);
        exporter.setSourcesPath(folder.path());
        exporter.setClock([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4), QTimeZone::utc()); });
        exporter.setViewControllerContentFactory(content);
        writeAppDelegateHeader(folder.path());
    }
    // The app delegate the controllers import for data access.
    static void writeAppDelegateHeader(const QString& folder)
    {
        QFile header(folder + QStringLiteral("/AppDelegate.h"));
        if (header.open(QIODevice::WriteOnly))
            header.write("#import <UIKit/UIKit.h>\n@interface AppDelegate : NSObject\n@end\n");
    }

    // Writes the controller of the screen through the exporter's writer factory.
    bool write(QBTFragment& screen, const QList<QBTClipBaseElementPtr>& clips, const QString& className,
               ZWError* error = nullptr)
    {
        exporter.fragmentClassNamesMap().insert(&screen, className);
        std::unique_ptr<QBTIOSViewControllerWriting> writer = exporter.makeIOSViewControllerWriter();
        writer->setFragment(&screen);
        return writer->exportClips(clips, className, std::nullopt, false, &exporter, error);
    }
    QString text(const QString& fileName) const { return QString::fromUtf8(readAll(folder.path() + QLatin1Char('/') + fileName)); }
    bool exists(const QString& fileName) const { return QFile::exists(folder.path() + QLatin1Char('/') + fileName); }
};
