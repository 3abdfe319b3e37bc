/*
 * Defines the edge-panel screen kind. It renders at a fixed 2560 × 160 pixels whatever the format
 * is, and its default text colour is white. Its grid has 50-pixel gutters and 80-pixel margins,
 * set both in the constructor and again after the base's setInitialState. It adds one share
 * action, taking an argument, after the actions the base publishes.
 */
#include "QBTSamsungEdgeWidgetFragment.h"

#include "PlinthResourceDir.h"
#include "QBTCustomInteractEventAction.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTSamsungEdgeWidgetFragment, QBTWidgetFragment)

namespace {

QImage shareActionIcon()
{
    // Loaded from the resource directory on first use only; later calls return the same image.
    static const QImage icon(QStringLiteral(PLINTH_RESOURCE_DIR "/samsung-note-edge-outline.png"));
    return icon;
}

} // namespace

QBTSamsungEdgeWidgetFragment::QBTSamsungEdgeWidgetFragment(const QString& name) : QBTWidgetFragment(name)
{
    adoptWidgetFormats();
    // The initialiser of the base ran before this kind existed.
    setEdgeGrid();
}

QBTSamsungEdgeWidgetFragment::~QBTSamsungEdgeWidgetFragment() = default;

void QBTSamsungEdgeWidgetFragment::setEdgeGrid()
{
    // A screen without a base grid is left unchanged.
    if (const QBTFragmentGridDescriptorPtr grid = baseGrid()) {
        grid->setGutterWidthInPixels(kGridGutterInPixels);
        grid->setMarginWidthInPixels(kGridMarginInPixels);
    }
}

void QBTSamsungEdgeWidgetFragment::setInitialState()
{
    QBTWidgetFragment::setInitialState();
    setEdgeGrid();
}

std::optional<QSizeF> QBTSamsungEdgeWidgetFragment::renderSizeForFormat(QBTMobileScreenFormat) const
{
    return QSizeF(2560, 160);
}

QVariant QBTSamsungEdgeWidgetFragment::customTextColorUsedAsDefault() const
{
    return whiteTextColor();
}

QList<std::shared_ptr<QBTCustomInteractEventAction>> QBTSamsungEdgeWidgetFragment::publishedCustomInteractEventActions() const
{
    QList<std::shared_ptr<QBTCustomInteractEventAction>> actions = QBTWidgetFragment::publishedCustomInteractEventActions();
    // The action keeps the screen as its target; weak_from_this gives a null target when the
    // screen is not owned by a shared_ptr.
    const ZWObjectPtr self = std::const_pointer_cast<ZWObject>(weak_from_this().lock());
    auto share = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("shareDataFromSheet"), self);
    share->setName(QStringLiteral("Share content"));
    share->setIcon(shareActionIcon());
    share->setDisplayDescription(QStringLiteral(
        "Shares content from the data sheet with other apps on the device. The user can pick the target app. "
        "Specify the column name in the field below (for example 'link' or 'title')."));
    share->setProjectLevelVisibility(1);
    share->setTakesArgument(true);
    share->setArgumentDataType(0);
    actions.append(share);
    return actions;
}
