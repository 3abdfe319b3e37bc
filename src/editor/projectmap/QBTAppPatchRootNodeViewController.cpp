/*
 * Builds and fills the small embedded view of the app root node on the project map: an icon, the
 * app name, an icon button and a text block. `registerInterfaceFile` registers the builder under
 * `kInterfaceFileName` unless the name is already registered, and the constructor binds the four
 * outlets by name. `setNode` fills the outlets from the node. Voice-skill projects get a drawn
 * image and the invocation text; other projects get the rendered icon patch, the first-launch
 * screen and the base format. For those projects it also observes the icon patch so the image is
 * re-rendered when the patch changes.
 */
#include "QBTAppPatchRootNodeViewController.h"

#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTMobileScreenFormat.h"
#include "QBTProjectNotifications.h"
#include "TBNInput.h"
#include "VivuTiledPatch.h"
#include "ZWImageView.h"
#include "ZWNotificationCenter.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

const QString QBTAppPatchRootNodeViewController::kInterfaceFileName = QStringLiteral("AppPatchRootNodeEmb");

namespace {

using namespace QBTInterfaceFileBuilding;

// Panel width; the name label and the text block take their widths from it (the name gets 150 − 54
// = 96 px).
constexpr int kWidth = 150;

// The 48 px icon sits top left, the name and button sit to its right at x 54, and the text spans
// the full width from y 52.
QWidget* buildAppEmbedded(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setAttribute(Qt::WA_TranslucentBackground);
    root->resize(kWidth, 96);
    make<ZWImageView>(root, "iconImage", QRect(0, 0, 48, 48));
    QLabel* name = label(root, QString(), QRect(54, 0, kWidth - 54, 16), "appName");
    QFont bold = name->font();
    bold.setPixelSize(11);
    bold.setBold(true);
    name->setFont(bold);
    auto* edit = make<QPushButton>(root, "editIconButton", QRect(54, 22, 60, 18));
    edit->setText(QStringLiteral("Icon…"));
    QLabel* text = label(root, QString(), QRect(0, 52, kWidth, 44), "firstLaunchText");
    QFont small = text->font();
    small.setPixelSize(9);
    text->setFont(small);
    edit->setFont(small);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setWordWrap(true);
    return root;
}

} // namespace

void QBTAppPatchRootNodeViewController::registerInterfaceFile()
{
    // The check makes repeated calls do nothing after the first registration.
    if (!QBTInterfaceFile::isRegistered(kInterfaceFileName))
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                      {{QStringLiteral("iconImage"), QStringLiteral("appName"),
                                        QStringLiteral("editIconButton"), QStringLiteral("firstLaunchText")},
                                       {}},
                                      buildAppEmbedded);
}

QImage QBTAppPatchRootNodeViewController::voiceSkillImage()
{
    // A speech bubble in a ring.
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    // A new `QImage` holds uninitialised pixels, so it is cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(30, 160, 220), 8));
    painter.setBrush(Qt::NoBrush);
    // The 8 px pen is centred on the circle's edge, so the ring covers 4 to 92 of the 96 px image.
    painter.drawEllipse(QRectF(8, 8, 80, 80));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 160, 220));
    painter.drawRoundedRect(QRectF(28, 32, 40, 26), 8, 8);
    const QPointF tail[] = {QPointF(36, 56), QPointF(32, 68), QPointF(46, 56)};
    // This tail triangle hangs below the bubble's lower left edge.
    painter.drawPolygon(tail, 3);
    return image;
}

QBTAppPatchRootNodeViewController::QBTAppPatchRootNodeViewController(const QString& interfaceFileName)
    : QBTProjectNodeViewController(interfaceFileName)
{
    m_iconImage = outlet<ZWImageView>(view(), "iconImage");
    m_appName = outlet<QLabel>(view(), "appName");
    m_editIconButton = outlet<QAbstractButton>(view(), "editIconButton");
    m_firstLaunchText = outlet<QLabel>(view(), "firstLaunchText");
}

void QBTAppPatchRootNodeViewController::setNode(const TBNNodePtr& node)
{
    QBTProjectNodeViewController::setNode(node);
    // The previous icon observation is dropped first, so a node that is not a root, or a voice
    // skill, leaves nothing observed.
    m_iconObservation = ZWNotificationToken();
    const auto root = std::dynamic_pointer_cast<QBTAppPatchRootNode>(node);
    if (!root)
        return;
    if (m_appName)
        m_appName->setText(root->appDisplayName().isEmpty() ? QStringLiteral("(Name not set)") : root->appDisplayName());
    auto* graph = dynamic_cast<QBTAppPatch*>(root->owner());
    // Voice-skill projects return early with no icon observation and no first-launch or format
    // text.
    if (graph && graph->appType() == kVoiceSkillAppType) {
        if (m_iconImage)
            m_iconImage->setImage(voiceSkillImage());
        if (m_firstLaunchText)
            m_firstLaunchText->setText(
                QStringLiteral("Alexa Skill project.\n\nInvocation:\n%1")
                    .arg(root->appInvocation().isEmpty() ? QStringLiteral("(not set)") : root->appInvocation()));
        return;
    }
    if (m_iconImage)
        m_iconImage->setImage(root->renderedImageFromIconPatch());
    if (const VivuTiledPatchPtr icon = root->iconPatch()) {
        // Only modifications whose sender is this node's icon patch trigger the callback; the
        // token is kept until the next `setNode` replaces it.
        m_iconObservation = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentPatchWasModifiedNotification, icon.get(), [this](const ZWNotification&) { iconPatchWasModified(); });
    }
    QString firstLaunch = QStringLiteral("First launch not set");
    const TBNNodePtr first = root->firstLaunchFragment();
    // The first-launch screen is named only when the prime input is connected and a fragment is
    // found; otherwise "First launch not set" is shown.
    if (root->primeInput() && root->primeInput()->isConnected() && first)
        firstLaunch = QStringLiteral("First launch:\n%1").arg(first->name());
    if (m_firstLaunchText)
        m_firstLaunchText->setText(QStringLiteral("%1\n\nBase format: %2")
                                       .arg(firstLaunch, QBTLocalizedDeviceNameForMobileScreenFormat(root->defaultScreenFormat())));
}

void QBTAppPatchRootNodeViewController::iconPatchWasModified()
{
    // The image is re-rendered from whatever node is current, so nothing happens if that node is
    // no longer an app root.
    const auto root = std::dynamic_pointer_cast<QBTAppPatchRootNode>(node());
    if (root && m_iconImage)
        m_iconImage->setImage(root->renderedImageFromIconPatch());
}
