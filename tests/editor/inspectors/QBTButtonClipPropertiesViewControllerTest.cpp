/*
 * Tests the button clip properties panel: its interface-file outlets and scrub fields, its
 * icon-template menu, its on-disk cache of icon previews, and its border and background style
 * menus. `CountingIconTemplate` stands in for an icon template plugin and counts how often its
 * preview is drawn. `TemplateRegistry` installs itself as the shared plugin registry for its
 * lifetime, so the panel finds the templates a test puts in `templates`. The cache tests vary a
 * template's modification date and the cache file's time, size and content to check when a preview
 * is drawn, read or rewritten.
 */
#include "QBTAppPatch.h"
#include "QBTButtonClipPropertiesViewController.h"
#include "QBTDataSlotNode.h"
#include "QBTIconTemplateProviding.h"
#include "QBTInterfaceFile.h"
#include "QBTPluginRegistry.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using Panel = QBTButtonClipPropertiesViewController;

// An icon template that draws a filled square and counts its drawings.
class CountingIconTemplate : public ZWObject, public QBTIconTemplateProviding {
public:
    // The package, file name and date feed the accessors below. The cache tests change them to
    // control the cache path and the freshness check.
    CountingIconTemplate(const QString& package, const QString& file, const QDateTime& changed)
        : m_package(package), m_file(file), m_changed(changed)
    {
    }
    QString pluginName() const override { return m_file; }
    QList<ZWStyledShapePtr> shapesForBasePlatform() const override { return {}; }
    QString packageIdentifier() const override { return m_package; }
    QString templateFileName() const override { return m_file; }
    QDateTime modificationDate() const override { return m_changed; }
    // Draws at twice the requested size, so a 20 × 20 request gives the 40 × 40 image the tests
    // expect. The blue square covers pixels 8 to 31, which puts the checked pixel (20, 20) inside
    // it.
    QImage previewImageWithSize(const QSize& size) const override
    {
        ++draws;
        QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter(&image).fillRect(QRect(8, 8, 24, 24), QColor(0x20, 0x60, 0xC0));
        return image;
    }
    // It is `mutable` so that the `const` preview method can count its calls.
    mutable int draws = 0;

private:
    QString m_package;
    QString m_file;
    QDateTime m_changed;
};

class TemplateRegistry : public QBTPluginRegistry {
public:
    // The constructor makes this registry the shared one and the destructor clears it. Two
    // registries must not overlap, which is why a test's scoped registry ends before the next one
    // is built.
    TemplateRegistry() { setShared(this); }
    ~TemplateRegistry() override { setShared(nullptr); }
    // Lookups by package always find nothing; only `iconTemplatePlugins` is used here.
    ZWObjectPtr pluginWithPackageIdentifier(const QString&) const override { return nullptr; }
    QList<ZWObjectPtr> iconTemplatePlugins() const override { return templates; }
    QList<ZWObjectPtr> templates;
};

// The current UTC time less the given number of minutes, used to order template dates against
// cache file times.
QDateTime minutesAgo(int minutes)
{
    return QDateTime::currentDateTimeUtc().addSecs(-60 * minutes);
}

// Separators become "--", so the expected lists can show where they fall.
QStringList titlesOf(const ZWMenuModel& menu)
{
    QStringList titles;
    for (const ZWMenuItem& item : menu.items())
        titles << (item.isSeparator() ? QStringLiteral("--") : item.title());
    return titles;
}

} // namespace

TEST(QBTButtonClipPropertiesViewController, TheInterfaceFileYieldsItsOutletsAndScrubFields)
{
    Panel panel;
    // Every outlet named in the panel's interface declaration must resolve in its view. A failure
    // prints the outlet's name.
    for (const QString& outlet : QBTInterfaceFile::declaration(Panel::kInterfaceFileName).outlets)
        EXPECT_NE(QBTInterfaceFile::outlet(panel.view(), outlet), nullptr) << outlet.toStdString();
    // The expected increment of each scrub field: border width steps by 0.1 and the others by 1.
    const std::pair<ZWNumberScrubField*, double> fields[] = {{panel.iconPaddingField(), 1.0},
                                                             {panel.paddingField(), 1.0},
                                                             {panel.yOffsetField(), 1.0},
                                                             {panel.borderWidthField(), 0.1},
                                                             {panel.cornerRadiusField(), 1.0}};
    for (const auto& [field, increment] : fields) {
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->increment(), increment) << field->objectName().toStdString();
        EXPECT_EQ(field->interfaceTint(), 1);
    }
}

TEST(QBTButtonClipPropertiesViewController, TheIconMenuListsTheTemplatesWithTheirPreviews)
{
    Panel panel;
    {
        // With an empty registry, the menu holds only the item that clears the template and a
        // separator.
        TemplateRegistry none;
        panel.populateIconTemplatePopup({});
        EXPECT_EQ(titlesOf(panel.iconTemplatePopup()->menuModel()),
                  (QStringList{QStringLiteral("Not from template"), QStringLiteral("--")}));
    }
    TemplateRegistry registry;
    auto arrow = std::make_shared<CountingIconTemplate>(QStringLiteral("org.menu.arrow"), QStringLiteral("arrow.svg"),
                                                        minutesAgo(5));
    registry.templates = {arrow};
    // The "unset" value lets the test tell that the clearing item really stored an invalid
    // variant, rather than leaving `chosen` untouched.
    QVariant chosen = QStringLiteral("unset");
    panel.populateIconTemplatePopup([&chosen](const ZWMenuItem& item) { chosen = item.representedObject(); });
    const ZWMenuModel& menu = panel.iconTemplatePopup()->menuModel();
    EXPECT_EQ(titlesOf(menu), (QStringList{QStringLiteral("Not from template"), QStringLiteral("--"),
                                           QStringLiteral("arrow.svg")}));
    // The image is 40 pixels at a device-independent size of 20, so the preview was taken at
    // double resolution.
    EXPECT_EQ(menu.itemAt(2).image().size(), QSize(40, 40));
    EXPECT_EQ(menu.itemAt(2).image().deviceIndependentSize(), QSizeF(20, 20));
    EXPECT_EQ(QColor::fromRgba(menu.itemAt(2).image().pixel(20, 20)), QColor(0x20, 0x60, 0xC0));
    menu.itemAt(0).trigger();
    EXPECT_FALSE(chosen.isValid()); // the item that clears the template stands for nothing
    menu.itemAt(2).trigger();
    EXPECT_EQ(ZWObjectFromVariant(chosen), arrow);
}

TEST(QBTButtonClipPropertiesViewController, IconPreviewsAreDrawnOnceAndKeptInTheCachesFolder)
{
    const QDateTime changed = minutesAgo(30);
    CountingIconTemplate first(QStringLiteral("org.cache.one"), QStringLiteral("star.svg"), changed);
    // Any file left by an earlier run is removed, so the first call has to draw.
    const QString path = Panel::iconCachePath(first);
    QFile::remove(path);

    // Drawn once, written as a 40 × 40 pixel PNG; a second fill touches no file and draws nothing.
    ASSERT_FALSE(Panel::imageForIconTemplatePlugin(first).isNull());
    EXPECT_EQ(first.draws, 1);
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QImage(path).size(), QSize(40, 40));
    // A time one minute ago in whole seconds. The second call must neither draw nor write, and an
    // unchanged modification time proves it left the file alone.
    const QDateTime marked = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60).toUTC();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(marked, QFileDevice::FileModificationTime));
    }
    Panel::imageForIconTemplatePlugin(first);
    EXPECT_EQ(first.draws, 1);
    EXPECT_EQ(QFileInfo(path).lastModified().toUTC(), marked);

    // The same template in a new process (a fresh memory entry, here through a new date): the file
    // newer than the template is read, not drawn.
    CountingIconTemplate relaunched(QStringLiteral("org.cache.one"), QStringLiteral("star.svg"), changed.addSecs(-1));
    EXPECT_FALSE(Panel::imageForIconTemplatePlugin(relaunched).isNull());
    EXPECT_EQ(relaunched.draws, 0);

    // A PNG older than its template is drawn and written again.
    QFile::remove(path);
    // A red PNG dated 60 minutes ago, against a template changed 20 minutes ago, is stale. The
    // blue pixel in both the file and the result shows it was redrawn.
    QImage old(40, 40, QImage::Format_ARGB32);
    old.fill(Qt::red);
    ASSERT_TRUE(old.save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(minutesAgo(60), QFileDevice::FileModificationTime));
    file.close();
    CountingIconTemplate newer(QStringLiteral("org.cache.one"), QStringLiteral("star.svg"), minutesAgo(20));
    const QImage redrawn = Panel::imageForIconTemplatePlugin(newer);
    EXPECT_EQ(newer.draws, 1);
    EXPECT_EQ(QColor::fromRgba(QImage(path).pixel(20, 20)), QColor(0x20, 0x60, 0xC0));
    EXPECT_EQ(QColor::fromRgba(redrawn.pixel(20, 20)), QColor(0x20, 0x60, 0xC0));

    // A PNG of 20 × 20 pixels is drawn again, though newer than the template.
    QImage small(20, 20, QImage::Format_ARGB32);
    small.fill(Qt::red);
    QFile::remove(path);
    ASSERT_TRUE(small.save(path));
    CountingIconTemplate again(QStringLiteral("org.cache.one"), QStringLiteral("star.svg"), minutesAgo(90));
    Panel::imageForIconTemplatePlugin(again);
    EXPECT_EQ(again.draws, 1);
    EXPECT_EQ(QImage(path).size(), QSize(40, 40));
}

TEST(QBTButtonClipPropertiesViewController, TemplatesWhoseFilesShareANameGetFilesOfTheirOwnInTheCachesFolder)
{
    const QDateTime changed = minutesAgo(10);
    CountingIconTemplate a(QStringLiteral("org.one"), QStringLiteral("icon.svg"), changed);
    CountingIconTemplate b(QStringLiteral("org.two"), QStringLiteral("icon.svg"), changed);
    // A package and file name containing ".." must still produce a path inside the icons folder.
    CountingIconTemplate hostile(QStringLiteral("../../outside"), QStringLiteral("../x.svg"), changed);
    // A template with an empty file name, whose package resembles `a`'s package and file name,
    // must still get a path of its own.
    CountingIconTemplate joined(QStringLiteral("org.one-icon"), QStringLiteral(""), changed);
    const QString folder = QFileInfo(Panel::iconCachePath(a)).absolutePath();
    EXPECT_NE(Panel::iconCachePath(a), Panel::iconCachePath(b));
    EXPECT_NE(Panel::iconCachePath(a), Panel::iconCachePath(joined));
    EXPECT_EQ(QFileInfo(Panel::iconCachePath(hostile)).absolutePath(), folder);
    EXPECT_EQ(QFileInfo(folder).fileName(), QStringLiteral("icons"));

    // The two templates share a file name but differ in package, so each is drawn once and each
    // gets its own file.
    Panel::imageForIconTemplatePlugin(a);
    Panel::imageForIconTemplatePlugin(b);
    EXPECT_EQ(a.draws, 1);
    EXPECT_EQ(b.draws, 1);
    EXPECT_TRUE(QFileInfo::exists(Panel::iconCachePath(a)));
    EXPECT_TRUE(QFileInfo::exists(Panel::iconCachePath(b)));
}

TEST(QBTButtonClipPropertiesViewController, ColourStyleMenusEndWithTheProjectsDataSlots)
{
    Panel panel;
    const auto graphHolder = std::make_shared<QBTAppPatch>();
    QBTAppPatch& graph = *graphHolder;
    // With no data slots yet, each style menu ends in a separator.
    panel.populateBorderStylePopup({}, &graph);
    panel.populateBackgroundStylePopup({}, &graph);
    EXPECT_EQ(titlesOf(panel.borderStylePopup()->menuModel()),
              (QStringList{QStringLiteral("None"), QStringLiteral("Same as content"), QStringLiteral("Custom"),
                           QStringLiteral("--")}));
    EXPECT_EQ(titlesOf(panel.backgroundStylePopup()->menuModel()),
              (QStringList{QStringLiteral("None"), QStringLiteral("App theme"), QStringLiteral("Custom"),
                           QStringLiteral("--")}));

    auto named = std::make_shared<QBTDataSlotNode>(QStringLiteral("tint"));
    auto untitled = std::make_shared<QBTDataSlotNode>();
    graph.addNode(named);
    graph.addNode(untitled);
    QVariantMap chosen;
    const auto action = [&chosen](const ZWMenuItem& item) { chosen = item.representedObject().toMap(); };
    panel.populateBorderStylePopup(action, &graph);
    panel.populateBackgroundStylePopup(action, &graph);
    const std::pair<ZWPopUpButton*, QString> menus[] = {{panel.borderStylePopup(), Panel::kBorderColorStyleKey},
                                                        {panel.backgroundStylePopup(), Panel::kBackgroundColorStyleKey}};
    for (const auto& [popup, key] : menus) {
        const ZWMenuModel& menu = popup->menuModel();
        ASSERT_EQ(menu.count(), 6) << key.toStdString();
        // The three fixed styles store 0, 1 and 4096 under the menu's own key, and all carry tag
        // 0.
        const qint64 fixedStyles[] = {0, 1, 4096};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(menu.itemAt(i).tag(), 0);
            EXPECT_EQ(menu.itemAt(i).representedObject().toMap(), (QVariantMap{{key, fixedStyles[i]}}));
        }
        EXPECT_TRUE(menu.itemAt(3).isSeparator());
        const std::pair<std::shared_ptr<QBTDataSlotNode>, QString> dataSlots[] = {{named, QStringLiteral("tint")},
                                                                             {untitled, QStringLiteral("(untitled)")}};
        // Data slot items are tagged 81000 plus their index. Each shows two runs: the slot's name,
        // or "(untitled)" when it has none, in regular 10 pt black, then a bold 9 pt "  Data
        // slot". Triggering one stores style 2 under the menu's key and the slot under
        // `kDataSlotKey`.
        for (int n = 0; n < 2; ++n) {
            const ZWMenuItem& item = menu.itemAt(4 + n);
            EXPECT_EQ(item.tag(), 81000 + n);
            ASSERT_EQ(item.runs().size(), 2);
            EXPECT_EQ(item.runs()[0], (ZWMenuItemRun{dataSlots[n].second, 10, false, QColor(Qt::black)}));
            EXPECT_EQ(item.runs()[1].text, QStringLiteral("  Data slot"));
            EXPECT_TRUE(item.runs()[1].bold);
            EXPECT_EQ(item.runs()[1].pointSize, 9);
            item.trigger();
            EXPECT_EQ(chosen.value(key).toLongLong(), 2);
            EXPECT_EQ(ZWObjectFromVariant(chosen.value(Panel::kDataSlotKey)), dataSlots[n].first);
        }
    }
}
