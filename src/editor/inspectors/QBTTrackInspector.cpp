/*
 * Builds the track pane's view, a bold header label above a word-wrapped info label, and registers
 * it under kInterfaceFileName with buildView as its builder, once per process. loadView registers
 * and then loads the view by that name. The constructor looks the two labels up by their names and
 * fills them with the track texts. inspectObjects then switches both labels between the track
 * texts and the group texts, depending on the type of the last object.
 */
#include "QBTTrackInspector.h"

#include "QBTClipContainerGroup.h"
#include "QBTInterfaceFileBuilding.h"
#include "ZWWidgetDrawing.h"

#include <QLabel>
#include <mutex>

const QString QBTTrackInspector::kInterfaceFileName = QStringLiteral("TrackProperties");
// The header and info texts come in pairs; inspectObjects shows the group pair when the last
// object is a group, else the track pair.
const QString QBTTrackInspector::kTrackHeader = QStringLiteral("Element track selected.");
const QString QBTTrackInspector::kTrackInfo = QStringLiteral(
    "To delete this track and all elements inside it, press Backspace.\n\nTo rename, click on the track's name in the "
    "Elements list.\n\nTo move to another group, drag within the Elements list.");
const QString QBTTrackInspector::kGroupHeader = QStringLiteral("Element group selected.");
const QString QBTTrackInspector::kGroupInfo =
    QStringLiteral("To move elements from this group into another, drag within the Elements list.");

namespace {

using namespace QBTInterfaceFileBuilding;

// The builder given to registerFile makes a 260×150 root with two labels, "header" and "info1".
// These are the names the registration lists and the constructor looks up as outlets.
QWidget* buildView(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->resize(260, 150);
    QLabel* header = make<QLabel>(root, "header", QRect(8, 8, 244, 20));
    header->setFont(ZWSystemFontOfSize(11, QFont::Bold));
    QLabel* info = make<QLabel>(root, "info1", QRect(8, 32, 244, 110));
    info->setWordWrap(true);
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    info->setFont(ZWSystemFontOfSize(10));
    return root;
}

void registerInterfaceFile()
{
    // call_once runs the registration only on the first call, however many panes are built, so the
    // name is never registered twice.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(QBTTrackInspector::kInterfaceFileName,
                                       {{QStringLiteral("header"), QStringLiteral("info1")}, {}}, buildView);
    });
}

} // namespace

QWidget* QBTTrackInspector::loadView()
{
    // Registration has to come before load, because load finds the file by its name.
    registerInterfaceFile();
    return QBTInterfaceFile::load(kInterfaceFileName);
}

QBTTrackInspector::QBTTrackInspector() : VivuInspector(loadView())
{
    m_header = outlet<QLabel>(view(), "header");
    m_info1 = outlet<QLabel>(view(), "info1");
    // Inspecting an empty list sets the track texts, so the labels show something before any
    // selection arrives.
    inspectObjects({});
}

QBTTrackInspector::~QBTTrackInspector() = default;

void QBTTrackInspector::inspectObjects(const QList<ZWObject*>& objects)
{
    // Only the last object decides: [track, group] gives the group texts, [group, track] gives the
    // track texts, and an empty list gives the track texts.
    m_groupSelected = !objects.isEmpty() && dynamic_cast<QBTClipContainerGroup*>(objects.last());
    // Each label is checked because an outlet lookup may have left it null.
    if (m_header)
        m_header->setText(m_groupSelected ? kGroupHeader : kTrackHeader);
    if (m_info1)
        m_info1->setText(m_groupSelected ? kGroupInfo : kTrackInfo);
}
