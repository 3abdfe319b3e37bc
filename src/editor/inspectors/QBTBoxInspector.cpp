/*
 * Builds the box element's padding pane from a property table and keeps it in step with layout
 * changes reported by other senders. fieldList describes four scrub fields, each editing one
 * padding key of the expanding box clip under the "Set Box Padding" undo name. awakeFromNib builds
 * the panel from that list, sizes the view, collects the fields in Tab order and registers for
 * patch-modified notifications. patchWasModified refreshes the panel only when the notification
 * concerns the tiled patch of the screen in editing, comes from another sender and lists the
 * inspected box among its laid-out clips.
 */
#include "QBTBoxInspector.h"

#include "QBTDocument.h"
#include "QBTExpandingBoxClip.h"
#include "QBTFragment.h"
#include "VivuDocumentServices.h"
#include "VivuTiledPatch.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"

#include <algorithm>

const QString QBTBoxInspector::kInterfaceFileName = QStringLiteral("BoxClipProperties");
const QString QBTBoxInspector::kSetPaddingActionName = QStringLiteral("Set Box Padding");

QBTClipPropertiesFieldList QBTBoxInspector::fieldList()
{
    QBTClipPropertiesFieldList list;
    list.interfaceFile = kInterfaceFileName;
    list.keyClass = &QBTExpandingBoxClip::staticClassInfo();
    // The pairs map each outlet name to the clip key it edits; their order is the order the fields
    // are added to the list.
    for (const auto& [outlet, key] : {std::pair{"topPaddingField", "topPaddingInPoints"},
                                      std::pair{"leftPaddingField", "leftPaddingInPoints"},
                                      std::pair{"rightPaddingField", "rightPaddingInPoints"},
                                      std::pair{"bottomPaddingField", "bottomPaddingInPoints"}}) {
        VivuInspectorFieldSpec spec = QBTClipPropertiesFieldList::field(
            QString::fromLatin1(outlet), QString::fromLatin1(key), VivuInspectorControl::ScrubField);
        // The pane's own report of the layout does not refresh it, nor does the edit.
        spec.followUps = VivuInspectorFollowUp::LayoutAndNotify;
        // All four fields share one undo action name, so any padding edit reads "Set Box Padding"
        // in the Undo menu.
        spec.actionName = kSetPaddingActionName;
        list.fields.append(spec);
    }
    return list;
}

QBTBoxInspector::QBTBoxInspector() : QBTClipInspectorBase(new QWidget)
{
    awakeFromNib();
}

QBTBoxInspector::~QBTBoxInspector() = default;

void QBTBoxInspector::awakeFromNib()
{
    // The panel is built into the view handed to the base constructor; m_panel owns the panel
    // object.
    m_panel = fieldList().build(this, view());
    QWidget* panelView = m_panel->view();
    panelView->adjustSize();
    // The width is fixed at 260 and the height comes from the panel's size hint after adjustSize,
    // then the panel fills the view.
    view()->resize(260, panelView->sizeHint().height());
    panelView->resize(view()->size());
    // Yields null when the outlet has no field or its control is not a scrub field; such fields
    // are skipped below.
    auto scrubField = [this](const char* outlet) {
        VivuInspectorField* field = m_panel->field(QString::fromLatin1(outlet));
        return field ? qobject_cast<ZWNumberScrubField*>(field->control()) : nullptr;
    };
    m_topPaddingField = scrubField("topPaddingField");
    m_bottomPaddingField = scrubField("bottomPaddingField");
    m_leftPaddingField = scrubField("leftPaddingField");
    m_rightPaddingField = scrubField("rightPaddingField");
    // Tab order is top, left, right, bottom, not member order; a missing field drops out and its
    // neighbours are linked, so with left missing, top tabs to right.
    for (ZWNumberScrubField* field : {m_topPaddingField, m_leftPaddingField, m_rightPaddingField, m_bottomPaddingField}) {
        if (field) {
            m_tabbableScrubFields.append(field);
            field->setDelegate(this);
        }
    }
    for (qsizetype i = 1; i < m_tabbableScrubFields.size(); ++i)
        QWidget::setTabOrder(m_tabbableScrubFields[i - 1], m_tabbableScrubFields[i]);

    // Observes every sender of the notification; the callback filters by patch, sender and clip
    // itself.
    ZWNotificationCenter::defaultCenter().addObserver(
        ZWObjectRef(this), kQBTDocumentPatchWasModifiedNotification, {},
        [this](const ZWNotification& notification) { patchWasModified(notification); });
}

void QBTBoxInspector::updateDisplay()
{
    // Without an inspected object or a built panel there is nothing to show, so the call does
    // nothing.
    if (inspectedObject() && m_panel)
        m_panel->updateDisplay();
}

void QBTBoxInspector::patchWasModified(const ZWNotification& notification)
{
    ZWObject* box = inspectedObject();
    QBTDocument* doc = document();
    QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr;
    // Only the tiled patch of the fragment in editing matters; notifications about other screens,
    // or with no document or box, are ignored.
    if (!box || !screen || notification.object() != ZWObjectRef(screen->tiledPatch().get()))
        return;
    const QVariantMap info = notification.userInfo();
    // The pane's own edits carry it as "sender" and are skipped, so an edit does not reload the
    // field being edited.
    if (info.value(QStringLiteral("sender")).value<ZWObjectRef>() == ZWObjectRef(this))
        return;
    const QVariantList clips = info.value(QStringLiteral("layoutModifiedForClips")).toList();
    // The box is matched by object identity against each clip in "layoutModifiedForClips"; an
    // empty or missing list never refreshes.
    const bool namesBox = std::any_of(clips.cbegin(), clips.cend(),
                                      [box](const QVariant& clip) { return ZWObjectFromVariant(clip).get() == box; });
    if (namesBox)
        updateDisplay();
}
