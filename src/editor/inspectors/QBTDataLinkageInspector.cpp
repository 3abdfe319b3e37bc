/*
 * Runs the inspector pane that sets which data-sheet value an element is linked to. Its widget
 * tree is built in code and registered once under DataLinkageProperties. The constructor loads it,
 * then awakeFromNib finds the named outlets and wires their signals to the actions. updateDisplay
 * fills the field from the inspected element, and each action turns one control's state into one
 * applyEdit call on that element. The pane's private follow-up bit makes runFollowUps tell the
 * delegate that screen-level layout changed.
 */
#include "QBTDataLinkageInspector.h"

#include "QBTClipBaseElement.h"
#include "QBTDataSheetValueSaving.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTInterfaceFileBuilding.h"
#include "VivuDocumentServices.h"
#include "VivuInspectorDelegate.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWWidgetDrawing.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <mutex>

const QString QBTDataLinkageInspector::kInterfaceFileName = QStringLiteral("DataLinkageProperties");
const QString QBTDataLinkageInspector::kHelpMessage = QStringLiteral("Linking an element with a data sheet");
const QString QBTDataLinkageInspector::kHelpInformativeText = QStringLiteral(
    "When an element is linked, its contents will be updated based on a specific row in a data sheet.\n\n"
    "Typically this occurs within a List/Grid element. Each row in the list is displayed using a stencil, and "
    "the stencil's elements are automatically linked to the row.\n\n"
    "By default, an element is linked using its name. So if you have a text element named \"title\" and your "
    "data sheet has a column also named \"title\", they will be linked automatically.\n\n"
    "Using the linkage setting here, you can override that default linkage. (This is particularly useful if you "
    "want to refer to data within a JSON object, as you can use paths like \"user.details.homeCity\" to look up "
    "data within the object.)\n");
const QColor QBTDataLinkageInspector::kPathColor = QColor(0, 0, 0);
const QColor QBTDataLinkageInspector::kNameColor = QColor::fromRgbF(0, 0, 0, 0.5);

namespace {

using namespace QBTInterfaceFileBuilding;

// Fixed size of the root widget; every control below is placed by an absolute rectangle inside it.
constexpr int kViewWidth = 260;
constexpr int kViewHeight = 64;
const QString kPathKey = QStringLiteral("contentsDataLinkagePath");
const QString kSavesKey = QStringLiteral("contentsDataLinkageSavesImmediatelyOnEdit");

QWidget* buildView(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->resize(kViewWidth, kViewHeight);
    label(root, QStringLiteral("Linkage:"), QRect(8, 8, 54, 20));
    make<QLineEdit>(root, "linkage", QRect(64, 6, 160, 22));
    make<QPushButton>(root, "helpButton", QRect(228, 6, 24, 22))->setText(QStringLiteral("?"));
    make<QCheckBox>(root, "saveImmediatelyCheckbox", QRect(8, 36, 244, 18))->setText(QStringLiteral("Save edits to sheet immediately"));
    // The web component property linkage area: kept in the file, not filled.
    auto* react = make<QWidget>(root, "reactComponentLinkageView", QRect(0, kViewHeight, kViewWidth, 0));
    // Zero pixels high, placed at the bottom edge and hidden, so it takes no room in the pane
    // while its names stay registered as outlets.
    react->hide();
    make<QWidget>(react, "reactPropertiesContainer", QRect(0, 0, kViewWidth, 0));
    return root;
}

// std::call_once registers the file once per process, however many panes are built. The first list
// names the outlets the file exposes; the second, empty here, holds view tags.
void registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            QBTDataLinkageInspector::kInterfaceFileName,
            {{QStringLiteral("linkage"), QStringLiteral("saveImmediatelyCheckbox"), QStringLiteral("helpButton"),
              QStringLiteral("reactComponentLinkageView"), QStringLiteral("reactPropertiesContainer")},
             {}},
            buildView);
    });
}

} // namespace

QWidget* QBTDataLinkageInspector::loadView()
{
    registerInterfaceFile();
    return QBTInterfaceFile::load(kInterfaceFileName);
}

// The base class takes the finished view, so loadView is static and runs in the initializer; only
// after that can awakeFromNib look up outlets in it.
QBTDataLinkageInspector::QBTDataLinkageInspector() : VivuInspector(loadView())
{
    awakeFromNib();
}

QBTDataLinkageInspector::~QBTDataLinkageInspector() = default;

// Any outlet may be missing from the loaded view, so each connection is guarded; a missing control
// simply gets no action.
void QBTDataLinkageInspector::awakeFromNib()
{
    QWidget* root = view();
    m_linkage = outlet<QLineEdit>(root, "linkage");
    m_saveImmediately = outlet<QCheckBox>(root, "saveImmediatelyCheckbox");
    m_helpButton = outlet<QPushButton>(root, "helpButton");
    if (m_linkage) {
        m_linkage->setFont(ZWSystemFontOfSize(11));
        connect(m_linkage, &QLineEdit::editingFinished, this, [this] { setDataLinkageAction(); });
    }
    if (m_saveImmediately)
        connect(m_saveImmediately, &QCheckBox::clicked, this, [this] { setSavesImmediatelyAction(); });
    if (m_helpButton)
        connect(m_helpButton, &QPushButton::clicked, this, [this] { showHelpAction(); });
}

// Does nothing when the inspected object is not a QBTClipBaseElement or the field is absent.
void QBTDataLinkageInspector::updateDisplay()
{
    auto* element = dynamic_cast<QBTClipBaseElement*>(inspectedObject());
    if (!element || !m_linkage)
        return;
    QString text = element->contentsDataLinkagePath();
    QColor color = kPathColor;
    // With no stored path, the element's name is shown instead, in the half-transparent
    // kNameColor, because linking by name is the default.
    if (text.isEmpty()) {
        text = element->name();
        color = kNameColor;
    }
    QPalette palette = m_linkage->palette();
    palette.setColor(QPalette::Text, color);
    m_linkage->setPalette(palette);
    m_linkage->setFont(ZWSystemFontOfSize(11));
    m_linkage->setText(text);

    if (m_saveImmediately) {
        const auto* saving = dynamic_cast<const QBTDataSheetValueSaving*>(element);
        // The checkbox is shown only for elements that implement QBTDataSheetValueSaving and
        // report that they can save edited values; its checked state is set even while it is
        // hidden.
        m_saveImmediately->setVisible(saving && saving->canSaveEditedValuesToDataSheet());
        m_saveImmediately->setChecked(element->contentsDataLinkageSavesImmediatelyOnEdit());
    }
}

// The pane's own follow-up bit is handled here first, then the whole set is passed to the base
// class.
void QBTDataLinkageInspector::runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps)
{
    if ((followUps.toInt() & kTellFragmentLayoutChanged) && delegate())
        delegate()->inspectorDidChangeFragmentLevelLayoutProperties(this);
    VivuInspector::runFollowUps(targets, followUps);
}

void QBTDataLinkageInspector::setDataLinkageAction()
{
    auto* element = dynamic_cast<QBTClipBaseElement*>(inspectedObject());
    if (!element || !m_linkage)
        return;
    const QString typed = m_linkage->text().trimmed();
    // Linking by the element's own name is what no path means.
    const QVariant path = typed.isEmpty() || typed == element->name() ? QVariant() : QVariant(typed);
    // Refresh redisplays after the edit, and the own bit makes runFollowUps report a screen-level
    // layout change to the delegate.
    const auto followUps = VivuInspectorFollowUps::fromInt(int(VivuInspectorFollowUp::Refresh) | kTellFragmentLayoutChanged);
    // Example: typing " title " on an element named title trims to its name and stores no path. If
    // applyEdit refuses the edit, updateDisplay puts the stored value back in the field.
    if (!applyEdit({element}, kPathKey, path, followUps, QStringLiteral("Set Data Linkage")))
        updateDisplay();
}

// Stores the checkbox's new state with no follow-ups; any inspected object is accepted, not only
// elements.
void QBTDataLinkageInspector::setSavesImmediatelyAction()
{
    ZWObject* element = inspectedObject();
    if (element && m_saveImmediately)
        applyEdit({element}, kSavesKey, m_saveImmediately->isChecked(), {}, QStringLiteral("Set Saves Immediately"));
}

// The alert is attached to the pane's window when a view exists, otherwise it is shown without a
// parent.
void QBTDataLinkageInspector::showHelpAction()
{
    ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, kHelpMessage, kHelpInformativeText,
                                    {QStringLiteral("Ok")}, view() ? view()->window() : nullptr);
}

void QBTDataLinkageInspector::editorDidUpdateScriptForProjectObject(ZWObject*)
{
    QBTDocument* doc = document();
    // The patch-modified notification is posted only when the document has a screen in editing,
    // and its user info names this pane as the sender.
    if (QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr)
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification,
                                                   ZWObjectRef(screen->tiledPatch().get()),
                                                   {{QStringLiteral("sender"), QVariant::fromValue(ZWObjectRef(this))}});
    ZWLog(QStringLiteral("script was updated"));
    // The delegate is told even when no notification was posted.
    if (delegate())
        delegate()->inspectorDidChangeFragmentLevelLayoutProperties(this);
    updateDisplay();
}
