/*
 * Builds the multipart button panel in code, registers it once as an interface file, and binds the
 * controller to it. The base class loads the file by name, and the constructor then looks up the
 * two segmented controls by outlet name. Of the five title fields, only the first has an outlet
 * name. The rest are found by tag within the same container.
 */
#include "QBTMultipartButtonClipPropertiesViewController.h"

#include "ZWSegmentedControl.h"
#include "ZWViewWithTag.h"

#include <QLineEdit>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

using Panel = QBTMultipartButtonClipPropertiesViewController;

QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 200));
    // The root is named after the file, so an outlet lookup with that name answers the root
    // itself.
    root->setObjectName(Panel::kInterfaceFileName);
    label(root, QStringLiteral("Parts"), QRect(8, 8, 60, 17));
    segments(root, "numPartsSeg",
             {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")},
             QRect(70, 6, 180, 20));
    auto* titles = make<QWidget>(root, nullptr, QRect(0, 32, 260, 130));
    // Rows are 26 pixels apart: part i sits at y = i × 26, so part 5 is at y = 104, inside the
    // 130-pixel container.
    for (int i = 0; i < Panel::kPartCount; ++i) {
        QLineEdit* field = make<QLineEdit>(titles, i == 0 ? "part1Label" : nullptr, QRect(70, i * 26, 180, 20));
        // The tags run from 10 for part 1 to 14 for part 5, matching the tags the file declares.
        ZWSetViewTag(field, Panel::kFirstPartLabelTag + i);
        label(titles, QStringLiteral("Part %1").arg(i + 1), QRect(8, i * 26 + 2, 60, 17));
    }
    label(root, QStringLiteral("Data"), QRect(8, 170, 60, 17));
    segments(root, "dataFormatSeg", {QStringLiteral("Index"), QStringLiteral("Title")}, QRect(70, 168, 180, 20));
    return root;
}

} // namespace

const QString QBTMultipartButtonClipPropertiesViewController::kInterfaceFileName =
    QStringLiteral("MultipartButtonClipProperties");

void QBTMultipartButtonClipPropertiesViewController::registerInterfaceFile()
{
    static std::once_flag once;
    // call_once keeps repeated construction, including from several threads, down to one
    // registration.
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                       {{QStringLiteral("numPartsSeg"), QStringLiteral("part1Label"),
                                         QStringLiteral("dataFormatSeg")},
                                        {10, 11, 12, 13, 14}},
                                       buildPanel);
    });
}

QBTMultipartButtonClipPropertiesViewController::QBTMultipartButtonClipPropertiesViewController(QObject* parent)
    : QBTPropertiesViewController((registerInterfaceFile(), kInterfaceFileName), parent)
{
    m_numPartsSeg = outlet<ZWSegmentedControl>("numPartsSeg");
    m_dataFormatSeg = outlet<ZWSegmentedControl>("dataFormatSeg");
}

QLineEdit* QBTMultipartButtonClipPropertiesViewController::partLabel(int index) const
{
    QWidget* first = outlet<QWidget>("part1Label");
    // For example, index 4 looks for tag 14. An index of 5 or more, a negative index, or a missing
    // first field answers null.
    if (!first || index < 0 || index >= kPartCount)
        return nullptr;
    // Searching the first field's parent limits the tag lookup to the container that holds the
    // five title fields.
    return qobject_cast<QLineEdit*>(ZWViewWithTag(first->parentWidget(), kFirstPartLabelTag + index));
}
