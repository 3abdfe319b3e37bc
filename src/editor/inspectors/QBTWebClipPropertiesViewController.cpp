/*
 * Builds the web clip panel and registers it once. The panel has an embed-type segmented control,
 * a settings container holding the web-address box, and an asset-folder box that is built hidden
 * beside the container. The constructor loads the panel, looks up every outlet, and detaches the
 * folder box so the controller holds it. setWebEmbedType stores the type and swaps which box is
 * parented into the container. The destructor deletes whichever box is left with no parent widget.
 */
#include "QBTWebClipPropertiesViewController.h"

#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"

#include <QLineEdit>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

QWidget* buildPanel(QWidget* parent)
{
    // The root carries the interface-file name as its object name.
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 120));
    root->setObjectName(QBTWebClipPropertiesViewController::kInterfaceFileName);
    label(root, QStringLiteral("Content"), QRect(8, 8, 60, 17));
    segments(root, "webEmbedTypeSeg", {QStringLiteral("Web address"), QStringLiteral("Asset folder")},
             QRect(70, 6, 180, 20));
    // The container starts at y 32; setWebEmbedType places the chosen box at its top-left corner.
    auto* container = make<QWidget>(root, "embedTypeSettingsBox", QRect(0, 32, 260, 80));
    auto* urlBox = make<QWidget>(container, "webUrlBox", QRect(0, 0, 260, 30));
    label(urlBox, QStringLiteral("Address"), QRect(8, 6, 60, 17));
    make<QLineEdit>(urlBox, "urlField", QRect(70, 4, 180, 20));
    // The asset folder box waits beside the container until its type is chosen.
    auto* folderBox = make<QWidget>(root, "assetFolderBox", QRect(0, 120, 260, 56));
    // Hidden, so it shows nothing while it is still a child of the root, before the constructor
    // detaches it.
    folderBox->hide();
    label(folderBox, QStringLiteral("Folder"), QRect(8, 6, 60, 17));
    make<ZWPopUpButton>(folderBox, "assetFolderPopup", QRect(70, 4, 180, 22));
    label(folderBox, QStringLiteral("Index file"), QRect(8, 32, 60, 17));
    make<QLineEdit>(folderBox, "indexFileNameField", QRect(70, 30, 180, 20));
    return root;
}

} // namespace

const QString QBTWebClipPropertiesViewController::kInterfaceFileName = QStringLiteral("WebClipProperties");

void QBTWebClipPropertiesViewController::registerInterfaceFile()
{
    // call_once means the file is registered only once, even when several controllers are built.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            kInterfaceFileName,
            {{QStringLiteral("webEmbedTypeSeg"), QStringLiteral("embedTypeSettingsBox"), QStringLiteral("webUrlBox"),
              QStringLiteral("urlField"), QStringLiteral("assetFolderBox"), QStringLiteral("assetFolderPopup"),
              QStringLiteral("indexFileNameField")},
             {}},
            buildPanel);
    });
}

// The comma operator registers the file before the base constructor loads it by name. This has to
// happen inside the initializer, because the base is built before this body runs.
QBTWebClipPropertiesViewController::QBTWebClipPropertiesViewController(QObject* parent)
    : QBTPropertiesViewController((registerInterfaceFile(), kInterfaceFileName), parent)
{
    // Each outlet is looked up by one of the names given at registration.
    m_webEmbedTypeSeg = outlet<ZWSegmentedControl>("webEmbedTypeSeg");
    m_embedTypeSettingsBox = outlet<QWidget>("embedTypeSettingsBox");
    m_webUrlBox = outlet<QWidget>("webUrlBox");
    m_urlField = outlet<QLineEdit>("urlField");
    m_assetFolderBox = outlet<QWidget>("assetFolderBox");
    m_assetFolderPopup = outlet<ZWPopUpButton>("assetFolderPopup");
    m_indexFileNameField = outlet<QLineEdit>("indexFileNameField");
    // Outside the view a box is not in any container: the panel keeps it.
    if (m_assetFolderBox)
        m_assetFolderBox->setParent(nullptr);
}

QBTWebClipPropertiesViewController::~QBTWebClipPropertiesViewController()
{
    // Only a box with no parent widget is deleted here, since a box in the container belongs to
    // its parent's tree. A box already destroyed reads null through its QPointer and is skipped.
    for (QWidget* box : {m_webUrlBox.data(), m_assetFolderBox.data()})
        if (box && !box->parentWidget())
            delete box;
}

void QBTWebClipPropertiesViewController::setWebEmbedType(quint64 type)
{
    // The type is stored even when it is neither 0 nor 1.
    m_webEmbedType = type;
    if (m_webEmbedTypeSeg)
        m_webEmbedTypeSeg->setSelectedSegment(int(type));
    QWidget* shown = nullptr;
    QWidget* other = nullptr;
    // Any other type leaves both boxes null, so only the stored type and the segment change.
    if (type == kWebAddressEmbedType) {
        shown = m_webUrlBox;
        other = m_assetFolderBox;
    } else if (type == kAssetFolderEmbedType) {
        shown = m_assetFolderBox;
        other = m_webUrlBox;
    }
    // Returns when no box was chosen, when the chosen box is already in a parent (its place), or
    // when there is no container. For example, type 0 at start finds the URL box already inside
    // the container and swaps nothing.
    if (!shown || shown->parentWidget() || !m_embedTypeSettingsBox)
        return;
    if (other) {
        // The other box is hidden and detached, so the container holds one box and the destructor
        // takes over deleting the detached one.
        other->hide();
        other->setParent(nullptr);
    }
    shown->setParent(m_embedTypeSettingsBox);
    // The box takes the container's width but keeps its own height: 56 for the folder box, 30 for
    // the URL box.
    shown->setGeometry(0, 0, m_embedTypeSettingsBox->width(), shown->height());
    shown->show();
}
