/*
 * Shows a video element's on-screen bounds, its export compatibility mode, its playback controls
 * flag and its audio export flag, and sends each change through applyEdit with a refresh. The mode
 * is split across two controls: 0 means unconstrained (box unchecked, pop-up disabled) and modes 1
 * to 3 match pop-up items 0 to 2. inspectObject also subscribes to patch modification
 * notifications so the panel refreshes when the element's subpatch changes.
 */
#include "VivuVideoElementInspector.h"

#include "QBTDocument.h"
#include "QBTInterfaceFileBuilding.h"
#include "VivuDocumentServices.h"
#include "VivuPatch.h"
#include "VivuVideoElement.h"
#include "ZWPopUpButton.h"

#include <QCheckBox>
#include <cmath>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

const QString kCompatibilityKey = QStringLiteral("videoExportCompatibility");
const QString kShowControlsKey = QStringLiteral("showControlsForPublishedElement");
const QString kExportsAudioKey = QStringLiteral("exportsAudio");
const QString kExportModeAction = QStringLiteral("Set Video Element Export Mode");

// The pop-up's item order sets the mode: item i is mode i + 1, so reordering these titles changes
// what each stored mode means.
QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 120));
    root->setObjectName(VivuVideoElementInspector::kInterfaceFileName);
    make<QLabel>(root, "_dimensionsField", QRect(8, 6, 244, 17));
    make<QCheckBox>(root, "_constrainCheckBox", QRect(8, 30, 110, 18))->setText(QStringLiteral("Constrain for"));
    auto* device = make<ZWPopUpButton>(root, "_exportDevicePopUp", QRect(120, 28, 132, 22));
    ZWMenuModel devices;
    for (const char* title : {"Phones", "Tablets", "Desktop browsers"})
        devices.addItem(QString::fromLatin1(title));
    device->setMenuModel(devices);
    make<QCheckBox>(root, "_showControlsCheckBox", QRect(8, 60, 244, 18))->setText(QStringLiteral("Show playback controls"));
    make<QCheckBox>(root, "_includeAudioCheckBox", QRect(8, 86, 244, 18))->setText(QStringLiteral("Include audio"));
    return root;
}

QWidget* loadPanel()
{
    VivuVideoElementInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuVideoElementInspector::kInterfaceFileName);
}

} // namespace

const QString VivuVideoElementInspector::kInterfaceFileName = QStringLiteral("VideoElementProperties");

// call_once makes registration happen only once; the listed names must match those buildPanel
// gives.
void VivuVideoElementInspector::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            kInterfaceFileName,
            {{QStringLiteral("_dimensionsField"), QStringLiteral("_constrainCheckBox"),
              QStringLiteral("_exportDevicePopUp"), QStringLiteral("_showControlsCheckBox"),
              QStringLiteral("_includeAudioCheckBox")},
             {}},
            buildPanel);
    });
}

VivuVideoElementInspector::VivuVideoElementInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    QWidget* root = view();
    m_dimensions = outlet<QLabel>(root, "_dimensionsField");
    m_constrain = outlet<QCheckBox>(root, "_constrainCheckBox");
    m_device = outlet<ZWPopUpButton>(root, "_exportDevicePopUp");
    m_showControls = outlet<QCheckBox>(root, "_showControlsCheckBox");
    m_includeAudio = outlet<QCheckBox>(root, "_includeAudioCheckBox");
    // Each control that was found is wired to its action; a missing outlet stays null and is
    // skipped here and in updateDisplay.
    if (m_constrain)
        connect(m_constrain, &QAbstractButton::clicked, this, [this] { toggleConstrainAction(m_constrain); });
    if (m_device)
        connect(m_device, &ZWPopUpButton::action, this, [this] { selectExportDeviceAction(m_device->currentIndex()); });
    if (m_showControls)
        connect(m_showControls, &QAbstractButton::clicked, this, [this] { toggleShowControlsAction(m_showControls); });
    if (m_includeAudio)
        connect(m_includeAudio, &QAbstractButton::clicked, this, [this] { toggleIncludeAudioAction(m_includeAudio); });
}

VivuVideoElementInspector::~VivuVideoElementInspector() = default;

VivuVideoElement* VivuVideoElementInspector::inspectedElement() const
{
    return dynamic_cast<VivuVideoElement*>(inspectedObject());
}

void VivuVideoElementInspector::updateDisplay()
{
    VivuVideoElement* element = inspectedElement();
    if (!element)
        return;
    // A negative origin is cut off so that only the part at non-negative coordinates is shown,
    // e.g. x = -10 with width 100 becomes x = 0 with width 90.
    QRectF bounds = element->contentBounds();
    if (bounds.x() < 0) {
        bounds.setWidth(bounds.width() + bounds.x());
        bounds.moveLeft(0);
    }
    if (bounds.y() < 0) {
        bounds.setHeight(bounds.height() + bounds.y());
        bounds.moveTop(0);
    }
    // Each number is truncated toward zero, e.g. 12.9 shows as 12.
    if (m_dimensions)
        m_dimensions->setText(QStringLiteral("position (%1, %2) - size %3 x %4")
                                  .arg(qint64(std::trunc(bounds.x())))
                                  .arg(qint64(std::trunc(bounds.y())))
                                  .arg(qint64(std::trunc(bounds.width())))
                                  .arg(qint64(std::trunc(bounds.height()))));
    const quint64 mode = element->videoExportCompatibility();
    if (m_constrain)
        m_constrain->setChecked(mode != 0);
    if (m_device) {
        m_device->setEnabled(mode != 0);
        // Mode 0 leaves item 0 showing in the disabled pop-up; modes 1 to 3 select items 0 to 2.
        if (mode <= 3)
            m_device->setCurrentIndex(mode == 0 ? 0 : int(mode) - 1);
        else
            m_device->setCurrentIndex(-1); // a mode the pop-up has no item for: none chosen
    }
    if (m_showControls)
        m_showControls->setChecked(element->showControlsForPublishedElement());
    // Without audio the box is disabled and unchecked, whatever exportsAudio holds.
    const bool audio = element->hasAudio();
    if (m_includeAudio) {
        m_includeAudio->setEnabled(audio);
        m_includeAudio->setChecked(audio && element->exportsAudio());
    }
}

void VivuVideoElementInspector::inspectObject(ZWObject* object)
{
    VivuInspector::inspectObject(object);
    // The sender is filtered in subpatchWasModified, which refreshes only for the inspected
    // element's own subpatch.
    m_subpatchToken = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, nullptr,
        [this](const ZWNotification& notification) { subpatchWasModified(notification); });
}

void VivuVideoElementInspector::subpatchWasModified(const ZWNotification& notification)
{
    VivuVideoElement* element = inspectedElement();
    // Objects are compared by identity, so only a notification about this element's subpatch
    // triggers a refresh.
    if (element && element->subpatch() && notification.object().identity() == ZWObjectRef(element->subpatch()).identity())
        updateDisplay();
}

void VivuVideoElementInspector::set(const QString& key, const QVariant& value, const QString& actionName)
{
    if (VivuVideoElement* element = inspectedElement())
        applyEdit({element}, key, value, VivuInspectorFollowUp::Refresh, actionName);
}

void VivuVideoElementInspector::toggleConstrainAction(QObject*)
{
    if (!m_constrain)
        return;
    // Checking the box re-enables the pop-up and applies its current item, or item 0 when none is
    // chosen; e.g. after an unknown mode 5 was shown (index -1), checking sets mode 1.
    if (m_constrain->isChecked()) {
        if (m_device) {
            m_device->setEnabled(true);
            selectExportDeviceAction(std::max(0, m_device->currentIndex()));
        }
    } else {
        if (m_device)
            m_device->setEnabled(false);
        set(kCompatibilityKey, QVariant::fromValue<quint64>(0), kExportModeAction);
    }
}

void VivuVideoElementInspector::selectExportDeviceAction(int index)
{
    // Items 0 to 2 give modes 1 to 3, e.g. item 1 gives mode 2; any other index, including -1,
    // gives 0, which is the unconstrained mode.
    const quint64 mode = index >= 0 && index <= 2 ? quint64(index + 1) : 0;
    set(kCompatibilityKey, QVariant::fromValue(mode), kExportModeAction);
}

void VivuVideoElementInspector::toggleShowControlsAction(QObject*)
{
    if (m_showControls)
        set(kShowControlsKey, m_showControls->isChecked(), QStringLiteral("Toggle Video Element Shows Controls"));
}

void VivuVideoElementInspector::toggleIncludeAudioAction(QObject*)
{
    if (m_includeAudio)
        set(kExportsAudioKey, m_includeAudio->isChecked(), QStringLiteral("Toggle Video Element Exports Audio"));
}
