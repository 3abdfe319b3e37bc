/*
 * Implements the behaviour shared by the widget screen kinds on top of the multi-page screen.
 * Formats come from widgetScreenFormats(); with fewer than two formats, the first one is always
 * the format in editing. Layout can first fill elements from a data-sheet row. Default container
 * setup can drop the leading foreground group. The status-bar lookup and the protected-track count
 * adapt to kinds with and without a status bar.
 */
#include "QBTWidgetFragment.h"

#include "QBTFragmentNeighbours.h"
#include "QBTScreenElements.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTWidgetFragment, QBTSequenceFragment)

QBTWidgetFragment::QBTWidgetFragment(const QString& name) : QBTSequenceFragment(name)
{
    // Virtual calls made here resolve to this class's versions, which is why derived kinds call
    // adoptWidgetFormats again from their own constructors.
    adoptWidgetFormats();
}

QBTWidgetFragment::~QBTWidgetFragment() = default;

void QBTWidgetFragment::adoptWidgetFormats()
{
    // If the list is empty, value(0) yields a default-constructed format instead of failing.
    setScreenFormatInEditing(widgetScreenFormats().value(0));
    setSupportsPortraitLayouts(false);
}

QVariant QBTWidgetFragment::whiteTextColor()
{
    return QVariant::fromValue(ZWColor::colorWithWhite(1.0, 1.0, ZWColor::Space::DeviceWhite));
}

QBTMobileScreenFormat QBTWidgetFragment::screenFormatInEditing() const
{
    const QList<QBTMobileScreenFormat> formats = widgetScreenFormats();
    // For example, the base list {9} gives 9 whatever the base class has stored, while a kind with
    // two formats, such as the wearable one, defers to the stored choice.
    return formats.size() < 2 ? formats.value(0) : QBTSequenceFragment::screenFormatInEditing();
}

std::optional<QSizeF> QBTWidgetFragment::renderSizeForFormat(QBTMobileScreenFormat format) const
{
    return QBTMobileScreenFormatResolutionInPixels(format);
}

void QBTWidgetFragment::applyScreenFormat(QBTMobileScreenFormat format)
{
    if (hasStatusBar()) {
        if (const QBTClipContainerPtr statusBar = deviceStatusBarClipContainer()) {
            const QList<QBTClipBaseElementPtr> entries = statusBar->clipsAndGaps();
            // The status-bar element is the track's last entry, and it is updated only if it is
            // device-chrome formatting. It receives the default format, not the format being
            // applied.
            if (auto* chrome = dynamic_cast<QBTDeviceChromeFormatting*>(entries.isEmpty() ? nullptr : entries.last().get()))
                chrome->setCurrentScreenFormat(defaultScreenFormat());
        }
    }
    QBTFragment::applyScreenFormat(format);
}

void QBTWidgetFragment::performClipLayoutForFormat(QBTMobileScreenFormat format)
{
    if (takeContentsFromDataSheet()) {
        const QBTDataSheetNodePtr sheet = sourceDataSheet();
        const qint64 row = sourceDataRow();
        // The row must lie in [0, numberOfRows). For example, row 3 of a 3-row sheet is logged and
        // fills nothing, but layout still runs below.
        if (!sheet || row < 0 || row >= sheet->numberOfRows()) {
            ZWLog(QStringLiteral("** '%@': can't take data from sheet '%@', index %ld out of bounds"), name(),
                  sheet ? sheet->name() : QString(), row);
        } else {
            applyValuesFromSheetRow(sheet->sheetRows().at(row), sheet->columnTypes(), layoutOrderedClips(), nullptr);
        }
    }
    QBTSequenceFragment::performClipLayoutForFormat(format);
}

void QBTWidgetFragment::makeDefaultClipContainers()
{
    QBTSequenceFragment::makeDefaultClipContainers();
    // Only kinds that report no foreground group go on to remove the first group.
    if (!lacksForegroundClipContainerGroup())
        return;
    QList<QBTClipContainerGroupPtr> groups = clipContainerGroups();
    if (groups.isEmpty())
        return;
    const QBTClipContainerGroupPtr foreground = groups.first();
    // A non-empty first group has its layer names logged but is still removed below.
    if (!foreground->contents().isEmpty()) {
        QStringList names;
        for (const QBTClipContainerPtr& container : foreground->contents())
            names.append(container ? container->name() : QStringLiteral("(null)"));
        ZWLog(QStringLiteral("** %s: fg still has layers: %@"), ZW_METHOD_NAME,
              QStringLiteral("(") + names.join(QStringLiteral(", ")) + QStringLiteral(")"));
    }
    // The first group is dropped only when another group remains, so the list of groups never
    // becomes empty.
    if (groups.size() >= 2) {
        groups.removeFirst();
        setClipContainerGroups(groups);
    }
}

QBTClipContainerPtr QBTWidgetFragment::deviceStatusBarClipContainer() const
{
    if (!hasStatusBar())
        return nullptr;
    if (clipContainers().isEmpty()) {
        ZWLog(QStringLiteral("** %s: widget fragment reports hasStatusBar, but has no clipcontainers: %@"),
              ZW_METHOD_NAME, this);
        return nullptr;
    }
    return QBTSequenceFragment::deviceStatusBarClipContainer();
}

qint64 QBTWidgetFragment::firstNonProtectedClipContainerIndex() const
{
    // The chrome tracks lead the list and sit in no group; a track that a group holds starts the rest.
    const QList<QBTClipContainerPtr> tracks = clipContainers();
    qint64 count = 0;
    // Counts the leading tracks that no group holds. For example, a navigation bar and an
    // ungrouped status-bar track in front of grouped tracks give 2.
    while (count < tracks.size() && !groupForClipContainer(tracks[count]))
        ++count;
    if (hasStatusBar())
        return std::max(count, QBTSequenceFragment::firstNonProtectedClipContainerIndex());
    return count;
}
