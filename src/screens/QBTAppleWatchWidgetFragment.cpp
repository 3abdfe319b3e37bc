/*
 * Supplies the watch screen's behaviour that is not answered inline: the constructor adopts the
 * widget formats, white is the default text colour, the palette gets a fixed list of element kinds
 * with a preset bordered button, a new container goes to the first or last group by its preferred
 * clip class, and the layout flow start is pushed down by a fixed offset.
 */
#include "QBTAppleWatchWidgetFragment.h"

#include "QBTGraphicClip.h"
#include "QBTImageClip.h"
#include "QBTPatternClip.h"

#include <QSizeF>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTAppleWatchWidgetFragment, QBTWidgetFragment)

QBTAppleWatchWidgetFragment::QBTAppleWatchWidgetFragment(const QString& name) : QBTWidgetFragment(name)
{
    adoptWidgetFormats();
}

QBTAppleWatchWidgetFragment::~QBTAppleWatchWidgetFragment() = default;

QVariant QBTAppleWatchWidgetFragment::customTextColorUsedAsDefault() const
{
    return whiteTextColor();
}

QVariantList QBTAppleWatchWidgetFragment::supportedElementClasses() const
{
    // Element classes are named: some of them belong to element kinds the palette loads by name.
    auto entry = [](const QString& className) { return QVariantMap{{QStringLiteral("class"), className}}; };
    QVariantMap button = entry(QStringLiteral("QBTButtonClip"));
    button.insert(QStringLiteral("onlyBorderedButtons"), true);
    button.insert(QStringLiteral("contentSize"), QSizeF(74, 17));
    button.insert(QStringLiteral("borderStyle"), QStringLiteral("applewatch"));
    return {entry(QStringLiteral("QBTImageClip")), entry(QStringLiteral("QBTGraphicClip")),
            entry(QStringLiteral("QBTPatternClip")), button,
            entry(QStringLiteral("QBTSwitchClip")), entry(QStringLiteral("QBTExpandingTextClip")),
            entry(QStringLiteral("QBTGridContainerClip"))};
}

QBTClipContainerGroupPtr QBTAppleWatchWidgetFragment::groupForNewClipContainer(const QBTClipContainerPtr& container) const
{
    const QList<QBTClipContainerGroupPtr>& groups = clipContainerGroups();
    if (groups.isEmpty())
        return nullptr;
    // A null container, or one without a preferred clip class, counts as no backdrop and goes to
    // the first group.
    const ZWClassInfo* cls = container ? container->preferredClipClass() : nullptr;
    const bool backdrop = cls && (cls->isSubclassOf(QBTImageClip::staticClassInfo()) ||
                                  cls->isSubclassOf(QBTGraphicClip::staticClassInfo()) ||
                                  cls->isSubclassOf(QBTPatternClip::staticClassInfo()));
    // With a single group, first and last are the same group; with none, the early return above
    // gives null.
    return backdrop ? groups.last() : groups.first();
}

double QBTAppleWatchWidgetFragment::_offsetLayoutFlowStartY(double y, QBTMobileScreenFormat) const
{
    // The format is ignored, so every format gets the same 44-pixel offset.
    return y + kFlowStartOffsetInPixels;
}
