/*
 * Builds, registers and binds the panel for content from a data slot. registerInterfaceFile
 * records the four outlet names and buildPanel once per process, and the constructor's comma
 * expression runs it before the base class loads the file by name. The constructor then looks up
 * the segmented control, the slot popup, the save checkbox and the info label; any that are not
 * found stay null.
 */
#include "QBTCloudDynamicClipPropertiesViewController.h"

#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"

#include <QCheckBox>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 110));
    root->setObjectName(QBTCloudDynamicClipPropertiesViewController::kInterfaceFileName);
    label(root, QStringLiteral("Content"), QRect(8, 8, 60, 17));
    segments(root, "updateTypeSeg", {QStringLiteral("Fixed"), QStringLiteral("From data slot")},
             QRect(70, 6, 180, 20));
    // The popup sits in its own unnamed container at y 30, so the container can be shown or hidden
    // as a unit while the outlet is the popup itself.
    auto* slotBox = make<QWidget>(root, nullptr, QRect(0, 30, 260, 26));
    make<ZWPopUpButton>(slotBox, "sourceDataSlotPopup", QRect(70, 2, 180, 22));
    make<QCheckBox>(root, "saveContentToDataSlotButton", QRect(8, 60, 244, 20))
        ->setText(QStringLiteral("Save edits to the data slot"));
    // The info label starts hidden and has no text. Its name is what makes it reachable as the
    // cloudInfo outlet.
    label(root, QString(), QRect(8, 84, 244, 17), "cloudInfo")->hide();
    return root;
}

} // namespace

const QString QBTCloudDynamicClipPropertiesViewController::kInterfaceFileName =
    QStringLiteral("CloudDynamicClipProperties");

void QBTCloudDynamicClipPropertiesViewController::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                       {{QStringLiteral("updateTypeSeg"), QStringLiteral("sourceDataSlotPopup"),
                                         QStringLiteral("saveContentToDataSlotButton"), QStringLiteral("cloudInfo")},
                                        {}},
                                       buildPanel);
    });
}

QBTCloudDynamicClipPropertiesViewController::QBTCloudDynamicClipPropertiesViewController(QObject* parent)
    : QBTPropertiesViewController((registerInterfaceFile(), kInterfaceFileName), parent)
{
    m_updateTypeSeg = outlet<ZWSegmentedControl>("updateTypeSeg");
    m_sourceDataSlotPopup = outlet<ZWPopUpButton>("sourceDataSlotPopup");
    m_saveContentToDataSlotButton = outlet<QCheckBox>("saveContentToDataSlotButton");
    m_cloudInfo = outlet<QLabel>("cloudInfo");
}
