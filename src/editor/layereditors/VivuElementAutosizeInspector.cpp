/*
 * Shows and edits a layer's autosize mode as two three-segment controls, one per axis. The panel
 * is built in code, registered once under kInterfaceFileName and loaded by that name before the
 * base inspector gets it. The constructor then binds both controls and routes their actions to
 * setAlignmentAction. updateDisplay turns the stored mode into one segment per axis through
 * segmentForMode. An edit rebuilds the whole mode from both segments with modeForSegments, so
 * either control's action writes both axes in one edit.
 */
#include "VivuElementAutosizeInspector.h"

#include "QBTInterfaceFileBuilding.h"
#include "VivuInspectorDelegate.h"
#include "VivuLayer.h"
#include "ZWSegmentedControl.h"

#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// Per axis, the sizing flag says whether the axis is sized at all, and the variant flag tells
// segment 1 from segment 2. A variant flag without its sizing flag reads as segment 0.
constexpr quint64 kHorizontalSizing = 1;
constexpr quint64 kHorizontalVariant = 4;
constexpr quint64 kVerticalSizing = 8;
constexpr quint64 kVerticalVariant = 0x20;

QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 64));
    root->setObjectName(VivuElementAutosizeInspector::kInterfaceFileName);
    label(root, QStringLiteral("Across"), QRect(8, 8, 56, 17));
    segments(root, "_horizontalControl", {QStringLiteral("Off"), QStringLiteral("Fit"), QStringLiteral("Fill")},
             QRect(66, 6, 186, 22));
    label(root, QStringLiteral("Down"), QRect(8, 36, 56, 17));
    segments(root, "_verticalControl", {QStringLiteral("Off"), QStringLiteral("Fit"), QStringLiteral("Fill")},
             QRect(66, 34, 186, 22));
    return root;
}

QWidget* loadPanel()
{
    // Registration comes first so that the load below finds the file, whichever panel instance is
    // built first.
    VivuElementAutosizeInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuElementAutosizeInspector::kInterfaceFileName);
}

} // namespace

const QString VivuElementAutosizeInspector::kInterfaceFileName = QStringLiteral("ElementAutosizeProperties");

void VivuElementAutosizeInspector::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                       {{QStringLiteral("_horizontalControl"), QStringLiteral("_verticalControl")}, {}},
                                       buildPanel);
    });
}

VivuElementAutosizeInspector::VivuElementAutosizeInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    m_horizontal = outlet<ZWSegmentedControl>(view(), "_horizontalControl");
    m_vertical = outlet<ZWSegmentedControl>(view(), "_verticalControl");
    for (ZWSegmentedControl* control : {m_horizontal, m_vertical}) {
        if (control)
            connect(control, &ZWSegmentedControl::action, this, [this, control] { setAlignmentAction(control); });
    }
}

VivuElementAutosizeInspector::~VivuElementAutosizeInspector() = default;

int VivuElementAutosizeInspector::segmentForMode(quint64 mode, bool vertical)
{
    // Example: mode 13 (1|4|8) gives segment 1 across, because 1 and 4 are set, and segment 2
    // down, because 8 is set and 0x20 is clear.
    const quint64 sizing = vertical ? kVerticalSizing : kHorizontalSizing;
    const quint64 variant = vertical ? kVerticalVariant : kHorizontalVariant;
    if (!(mode & sizing))
        return 0;
    return (mode & variant) ? 1 : 2;
}

quint64 VivuElementAutosizeInspector::modeForSegments(int horizontal, int vertical)
{
    // Segment 0, or any value other than 1 and 2, leaves that axis's flags clear.
    // modeForSegments(1, 2) is 1|4|8 = 13, which segmentForMode reads back as 1 and 2.
    quint64 mode = 0;
    if (horizontal == 1)
        mode |= kHorizontalSizing | kHorizontalVariant;
    else if (horizontal == 2)
        mode |= kHorizontalSizing;
    if (vertical == 1)
        mode |= kVerticalSizing | kVerticalVariant;
    else if (vertical == 2)
        mode |= kVerticalSizing;
    return mode;
}

void VivuElementAutosizeInspector::updateDisplay()
{
    auto* layer = dynamic_cast<VivuLayer*>(inspectedObject());
    // Nothing is shown when the object is not a layer or the delegate holds updates off for this
    // panel. The controls keep their former segments.
    if (!layer || (delegate() && delegate()->updatesAreDisabledForInspector(this)))
        return;
    const quint64 mode = layer->autosizeMode();
    if (m_horizontal)
        m_horizontal->setSelectedSegment(segmentForMode(mode, false));
    if (m_vertical)
        m_vertical->setSelectedSegment(segmentForMode(mode, true));
}

void VivuElementAutosizeInspector::setAlignmentAction(QObject*)
{
    auto* layer = dynamic_cast<VivuLayer*>(inspectedObject());
    if (!layer || !m_horizontal || !m_vertical)
        return;
    // Both controls are read, so a missing control stops the edit rather than writing half a mode.
    const quint64 mode = modeForSegments(m_horizontal->selectedSegment(), m_vertical->selectedSegment());
    applyEdit({layer}, QStringLiteral("autosizeMode"), QVariant::fromValue(mode), VivuInspectorFollowUp::Refresh,
              QStringLiteral("Set Element Alignment"));
}
