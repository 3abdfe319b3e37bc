/*
 * Defines the button element's property panel: its widget layout, the registration of that layout
 * under "ButtonClipProperties", and the menus it fills. The constructor first registers the layout
 * once per process, then lets the base class load it, looks up each outlet and swaps the five
 * number line edits for scrub fields. Icon-template previews go through a process-wide cache keyed
 * by PNG path and template modification date, backed by PNG files in the caches folder. The border
 * and background colour-style menus share colorStyleMenu, which lists three fixed styles and then
 * the data slot nodes of the app patch, each item carrying a style dictionary.
 */
#include "QBTButtonClipPropertiesViewController.h"

#include "QBTDataSlotNode.h"
#include "QBTIconTemplateProviding.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTPluginRegistry.h"
#include "TBNMutablePatch.h"
#include "ZWColorWell.h"
#include "ZWNumberScrubField.h"
#include "ZWPlatformFolders.h"
#include "ZWPopUpButton.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWSegmentedControl.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

using Panel = QBTButtonClipPropertiesViewController;

QString name(const char* outlet)
{
    return QString::fromLatin1(outlet);
}

void caption(QWidget* parent, const QString& text, const QRect& frame)
{
    label(parent, text, frame);
}

// The number fields replaced by scrub fields when the panel loads, in that order, with their increments.
struct ScrubOutlet {
    const char* name;
    double increment;
};
// The order here matches the member pointers in the constructor's scrubOutlets array, which pairs
// them by index; the border width steps by 0.1, the rest by 1.
constexpr ScrubOutlet kScrubOutlets[] = {{"iconPaddingField", 1.0},
                                         {"paddingField", 1.0},
                                         {"yOffsetField", 1.0},
                                         {"borderWidthField", 0.1},
                                         {"cornerRadiusField", 1.0}};

// Together with kScrubOutlets this names every outlet buildPanel creates; the declaration lists
// these first, then the scrub outlets.
const char* const kOtherOutlets[] = {"buttonStyleSeg",      "infoField",          "buttonLabelField",
                                     "editImageButton",     "importImageButton",  "iconPositionSeg",
                                     "iconTemplatePopup",   "borderStylePopup",   "backgroundStylePopup",
                                     "borderColorWell",     "backgroundColorWell", "useThemeBezelOnAndroidCheckbox"};

// Lays out a fixed 260 by 330 panel; the number fields are plain line edits here and become scrub
// fields in the constructor.
QWidget* buildPanel(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setObjectName(Panel::kInterfaceFileName);
    root->resize(260, 330);
    caption(root, QStringLiteral("Style"), QRect(8, 8, 60, 17));
    segments(root, "buttonStyleSeg",
             {QStringLiteral("None"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
             QRect(70, 6, 180, 20));
    make<QLabel>(root, "infoField", QRect(8, 30, 244, 30))->setWordWrap(true);
    caption(root, QStringLiteral("Label"), QRect(8, 66, 60, 17));
    make<QLineEdit>(root, "buttonLabelField", QRect(70, 64, 180, 20));
    caption(root, QStringLiteral("Padding"), QRect(8, 90, 60, 17));
    make<QLineEdit>(root, "paddingField", QRect(70, 88, 44, 20));
    caption(root, QStringLiteral("Y offset"), QRect(126, 90, 60, 17));
    make<QLineEdit>(root, "yOffsetField", QRect(190, 88, 44, 20));
    make<QPushButton>(root, "editImageButton", QRect(8, 114, 118, 22))->setText(QStringLiteral("Edit Image"));
    make<QPushButton>(root, "importImageButton", QRect(132, 114, 118, 22))->setText(QStringLiteral("Import…"));
    caption(root, QStringLiteral("Icon"), QRect(8, 144, 60, 17));
    segments(root, "iconPositionSeg", {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Above")},
             QRect(70, 142, 180, 20));
    make<ZWPopUpButton>(root, "iconTemplatePopup", QRect(70, 166, 180, 22));
    caption(root, QStringLiteral("Icon padding"), QRect(8, 194, 80, 17));
    make<QLineEdit>(root, "iconPaddingField", QRect(90, 192, 44, 20));
    caption(root, QStringLiteral("Border"), QRect(8, 220, 60, 17));
    make<ZWPopUpButton>(root, "borderStylePopup", QRect(70, 218, 120, 22));
    make<ZWColorWell>(root, "borderColorWell", QRect(196, 219, 54, 20));
    caption(root, QStringLiteral("Background"), QRect(8, 246, 60, 17));
    make<ZWPopUpButton>(root, "backgroundStylePopup", QRect(70, 244, 120, 22));
    make<ZWColorWell>(root, "backgroundColorWell", QRect(196, 245, 54, 20));
    caption(root, QStringLiteral("Width"), QRect(8, 272, 60, 17));
    make<QLineEdit>(root, "borderWidthField", QRect(70, 270, 44, 20));
    caption(root, QStringLiteral("Corners"), QRect(126, 272, 60, 17));
    make<QLineEdit>(root, "cornerRadiusField", QRect(190, 270, 44, 20));
    make<QCheckBox>(root, "useThemeBezelOnAndroidCheckbox", QRect(8, 298, 244, 20))
        ->setText(QStringLiteral("Use theme bezel on Android"));
    return root;
}

// One safe file-name component: the text percent-encoded, "-" and "." included (so no separator, no
// "." or "..", and the "-" that joins two components stays unambiguous), or its digest when that is long.
QString safeComponent(const QString& text)
{
    // Besides the default escaping, "-" and "." are escaped too: "a.b-c" becomes "a%2Eb%2Dc". Past
    // 100 characters the 40-hex-digit SHA-1 of the UTF-8 text is used instead.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArray(), QByteArrayLiteral("-.")));
    if (encoded.size() <= 100)
        return encoded;
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QImage iconOfPixels(const QImage& pixels)
{
    // Premultiplied ARGB with a device pixel ratio of 2, so a 40 by 40 pixel image draws as 20 by
    // 20 points.
    QImage icon = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    icon.setDevicePixelRatio(2.0);
    return icon;
}

} // namespace

const QString QBTButtonClipPropertiesViewController::kInterfaceFileName = QStringLiteral("ButtonClipProperties");
const QString QBTButtonClipPropertiesViewController::kBorderColorStyleKey = QStringLiteral("buttonBorderColorStyle");
const QString QBTButtonClipPropertiesViewController::kBackgroundColorStyleKey =
    QStringLiteral("buttonBackgroundColorStyle");
const QString QBTButtonClipPropertiesViewController::kDataSlotKey = QStringLiteral("dataSlot");

void QBTButtonClipPropertiesViewController::registerInterfaceFile()
{
    // call_once registers the file once even if several panels are constructed, from any thread.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::Declaration declaration;
        for (const char* outlet : kOtherOutlets)
            declaration.outlets.append(name(outlet));
        for (const ScrubOutlet& outlet : kScrubOutlets)
            declaration.outlets.append(name(outlet.name));
        QBTInterfaceFile::registerFile(kInterfaceFileName, declaration, buildPanel);
    });
}

QBTButtonClipPropertiesViewController::QBTButtonClipPropertiesViewController(const QString& interfaceFile,
                                                                             QObject* parent)
    : QBTPropertiesViewController((registerInterfaceFile(), interfaceFile), parent)
{
    m_buttonStyleSeg = outlet<ZWSegmentedControl>("buttonStyleSeg");
    m_infoField = outlet<QLabel>("infoField");
    m_buttonLabelField = outlet<QLineEdit>("buttonLabelField");
    m_editImageButton = outlet<QPushButton>("editImageButton");
    m_importImageButton = outlet<QPushButton>("importImageButton");
    m_iconPositionSeg = outlet<ZWSegmentedControl>("iconPositionSeg");
    m_iconTemplatePopup = outlet<ZWPopUpButton>("iconTemplatePopup");
    m_borderStylePopup = outlet<ZWPopUpButton>("borderStylePopup");
    m_backgroundStylePopup = outlet<ZWPopUpButton>("backgroundStylePopup");
    m_borderColorWell = outlet<ZWColorWell>("borderColorWell");
    m_backgroundColorWell = outlet<ZWColorWell>("backgroundColorWell");
    m_useThemeBezelOnAndroidCheckbox = outlet<QCheckBox>("useThemeBezelOnAndroidCheckbox");

    ZWNumberScrubField** scrubOutlets[] = {&m_iconPaddingField, &m_paddingField, &m_yOffsetField,
                                           &m_borderWidthField, &m_cornerRadiusField};
    // Five matches the length of both kScrubOutlets and scrubOutlets, which pair up by index.
    for (int i = 0; i < 5; ++i) {
        ZWNumberScrubField* field =
            ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(kScrubOutlets[i].name), 2);
        *scrubOutlets[i] = field;
        // A null replacement leaves the member null and skips the tint and increment.
        if (field) {
            field->setInterfaceTint(1);
            field->setIncrement(kScrubOutlets[i].increment);
        }
    }
}

// --- icon templates

QHash<QString, QImage>& QBTButtonClipPropertiesViewController::iconCacheDict()
{
    // A function-local static: one cache for the whole process, never emptied here.
    static QHash<QString, QImage> cache;
    return cache;
}

QString QBTButtonClipPropertiesViewController::iconCachePath(const QBTIconTemplateProviding& plugin)
{
    // completeBaseName drops only the last suffix, so "a.b.tmpl" gives "a.b".
    const QString file = QFileInfo(plugin.templateFileName()).completeBaseName();
    // Because both components escape "-", the joining "-" is the only unescaped one and two
    // different pairs cannot share a path.
    return ZWPlatformFolders::cachesPath() + QStringLiteral("/icons/") + safeComponent(plugin.packageIdentifier())
           + QLatin1Char('-') + safeComponent(file) + QStringLiteral(".png");
}

QImage QBTButtonClipPropertiesViewController::imageForIconTemplatePlugin(const QBTIconTemplateProviding& plugin)
{
    const QString path = iconCachePath(plugin);
    const QDateTime changed = plugin.modificationDate();
    // A template changed while the program runs gets a new entry, so it is drawn again.
    const QString key = path + QLatin1Char('|') + QString::number(changed.isValid() ? changed.toMSecsSinceEpoch() : 0);
    QHash<QString, QImage>& cache = iconCacheDict();
    if (const auto hit = cache.constFind(key); hit != cache.constEnd())
        return *hit;

    // The stored PNG is 40 by 40 pixels for the 20-point icon.
    const QSize pixels(2 * kIconSize, 2 * kIconSize);
    QImage icon;
    const QFileInfo file(path);
    if (file.exists()) {
        // A PNG older than the template's modification date is ignored and drawn again.
        const bool stale = changed.isValid() && changed > file.lastModified();
        if (!stale) {
            QImageReader reader(path, "png");
            // Checking the header size first avoids decoding a PNG of the wrong size; the decoded
            // image is checked again, since reading can fail.
            if (reader.size() == pixels) {
                const QImage read = reader.read();
                if (read.size() == pixels)
                    icon = iconOfPixels(read);
            }
        }
    } else {
        // A folder that cannot be made only means the preview is drawn again next time.
        QDir().mkpath(file.absolutePath());
    }
    if (icon.isNull()) {
        const QImage preview = plugin.previewImageWithSize(QSize(kIconSize, kIconSize));
        // A template that draws nothing yields a null image, which is not cached, so the next call
        // asks the template again.
        if (preview.isNull())
            return QImage();
        // A preview of another size is stretched to 40 by 40 without keeping its aspect ratio.
        QImage drawn = preview.size() == pixels
                           ? preview
                           : preview.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        icon = iconOfPixels(drawn);
        // QSaveFile replaces the PNG only on commit, so a failed write leaves any previous file
        // intact; the drawn icon is cached either way.
        QSaveFile out(path);
        if (out.open(QIODevice::WriteOnly) && icon.save(&out, "PNG"))
            out.commit();
    }
    cache.insert(key, icon);
    return icon;
}

void QBTButtonClipPropertiesViewController::populateIconTemplatePopup(const ZWMenuItem::Action& action)
{
    ZWMenuModel menu;
    // This item has no represented object, which is how it stands for clearing the template.
    menu.addItem(QStringLiteral("Not from template")).setAction(action);
    menu.addSeparator();
    // Without a registry the menu holds only "Not from template" and the separator.
    if (const QBTPluginRegistry* registry = QBTPluginRegistry::shared()) {
        for (const ZWObjectPtr& object : registry->iconTemplatePlugins()) {
            // Registry objects that do not provide icon templates are skipped.
            const auto* plugin = dynamic_cast<const QBTIconTemplateProviding*>(object.get());
            if (!plugin)
                continue;
            ZWMenuItem& item = menu.addItem(plugin->pluginName());
            item.setAction(action);
            item.setRepresentedObject(ZWVariant(object));
            item.setImage(imageForIconTemplatePlugin(*plugin));
        }
    }
    // The menu is built even when the popup outlet is missing; it is then discarded.
    if (m_iconTemplatePopup)
        m_iconTemplatePopup->setMenuModel(menu);
}

// --- colour styles

ZWMenuModel QBTButtonClipPropertiesViewController::colorStyleMenu(const QString& styleKey, const QString& secondTitle,
                                                                  const ZWMenuItem::Action& action,
                                                                  const TBNMutablePatch* appPatch)
{
    ZWMenuModel menu;
    // The fixed items carry the styles 0, 1 and 4096; data slot items below carry 2.
    const std::pair<QString, qint64> fixed[] = {
        {QStringLiteral("None"), 0}, {secondTitle, 1}, {QStringLiteral("Custom"), 4096}};
    for (const auto& [title, style] : fixed) {
        // The fixed items all get tag 0; only data slot items get distinct tags.
        ZWMenuItem& item = menu.addItem(title, 0);
        item.setAction(action);
        item.setRepresentedObject(QVariantMap{{styleKey, style}});
    }
    menu.addSeparator();
    // Without an app patch the menu ends with the separator after the fixed styles.
    if (!appPatch)
        return menu;
    // n counts only the slots added, so tags run 81000, 81001, … however many other nodes sit
    // between them.
    int n = 0;
    for (const TBNNodePtr& node : appPatch->allNodes()) {
        const auto slot = std::dynamic_pointer_cast<QBTDataSlotNode>(node);
        if (!slot)
            continue;
        ZWMenuItem& item = menu.addItem(QString(), kFirstDataSlotTag + n++);
        // A slot with an empty name is shown as "(untitled)".
        const QString slotName = slot->name().isEmpty() ? QStringLiteral("(untitled)") : slot->name();
        // Two text runs: the slot name at size 10 in black, then "Data slot" at size 9 in a
        // translucent dark blue.
        item.setRuns({{slotName, 10, false, QColor(Qt::black)},
                      {QStringLiteral("  Data slot"), 9, true, QColor::fromRgbF(0, 0.1f, 0.3f, 0.54f)}});
        item.setAction(action);
        // The item's dictionary holds style 2 under the menu's style key and the slot itself under
        // kDataSlotKey.
        item.setRepresentedObject(QVariantMap{{styleKey, qint64(2)}, {kDataSlotKey, ZWVariant(slot)}});
    }
    return menu;
}

void QBTButtonClipPropertiesViewController::populateBorderStylePopup(const ZWMenuItem::Action& action,
                                                                     const TBNMutablePatch* appPatch)
{
    // Both popups use the same builder and differ only in their style key and second title.
    if (m_borderStylePopup)
        m_borderStylePopup->setMenuModel(
            colorStyleMenu(kBorderColorStyleKey, QStringLiteral("Same as content"), action, appPatch));
}

void QBTButtonClipPropertiesViewController::populateBackgroundStylePopup(const ZWMenuItem::Action& action,
                                                                         const TBNMutablePatch* appPatch)
{
    if (m_backgroundStylePopup)
        m_backgroundStylePopup->setMenuModel(
            colorStyleMenu(kBackgroundColorStyleKey, QStringLiteral("App theme"), action, appPatch));
}
