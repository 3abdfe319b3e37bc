/*
 * Builds the "GridClipProperties" panel in code and registers it once under its interface file
 * name, together with the names of its outlets. The constructor registers first, lets the base
 * load the file by that name, then looks up each outlet and swaps the three margin line edits for
 * number scrub fields. The name arrays below are used by the builder, the outlet declaration and
 * the constructor alike, so a control's object name, its declared outlet and its lookup stay in
 * step.
 */
#include "QBTGridClipPropertiesViewController.h"

#include "ZWHighlightingIconButton.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"

#include <QCheckBox>
#include <QLineEdit>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// Order matters: the constructor takes these by index into fixed members, so index 0 is reverse
// row order and index 3 is row actions.
const char* const kCheckboxes[] = {"reverseRowOrderEnabled", "focusOnUpdatedRowEnabled", "scrollIndicatorsDisabled",
                                   "rowActionsEnabled"};
const char* const kMargins[] = {"topMargin", "bottomMargin", "topMarginAndroid"};

QWidget* buildPanel(QWidget* parent)
{
    // The root's object name is the interface file name; it is 260 by 300, and every control below
    // lies inside it.
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 300));
    root->setObjectName(QBTGridClipPropertiesViewController::kInterfaceFileName);
    const std::pair<const char*, QString> types[] = {{"typeButton_grid", QStringLiteral("Grid")},
                                                     {"typeButton_list", QStringLiteral("List")},
                                                     {"typeButton_horizontal", QStringLiteral("Horizontal")}};
    // Buttons are 78 wide at an 82 pitch, so they sit at x 8, 90 and 172, and the last ends at
    // 250, within the 260-wide panel.
    for (int i = 0; i < 3; ++i)
        make<ZWHighlightingIconButton>(root, types[i].first, QRect(8 + i * 82, 6, 78, 48))->setText(types[i].second);
    // The label starts empty and wraps its text inside its 244 by 30 box.
    label(root, QString(), QRect(8, 58, 244, 30), "typeInfo")->setWordWrap(true);
    const QString marginTitles[] = {QStringLiteral("Top margin"), QStringLiteral("Bottom margin"),
                                    QStringLiteral("Top (Android)")};
    // Rows are 24 apart (92, 116, 140). Each field starts 2 above its label because the field is
    // 20 tall and the label 17.
    for (int i = 0; i < 3; ++i) {
        label(root, marginTitles[i], QRect(8, 94 + i * 24, 100, 17));
        make<QLineEdit>(root, kMargins[i], QRect(110, 92 + i * 24, 50, 20));
    }
    const QString checkTitles[] = {QStringLiteral("Reverse row order"), QStringLiteral("Focus on updated row"),
                                   QStringLiteral("Hide scroll indicators"), QStringLiteral("Row actions")};
    // Checkbox rows follow the margins at a pitch of 22 (166, 188, 210, 232), which leaves the
    // filter row at 256.
    for (int i = 0; i < 4; ++i)
        make<QCheckBox>(root, kCheckboxes[i], QRect(8, 166 + i * 22, 244, 20))->setText(checkTitles[i]);
    label(root, QStringLiteral("Filter"), QRect(8, 258, 60, 17));
    make<ZWPopUpButton>(root, "filterSourceDataSlotPopup", QRect(70, 256, 180, 22));
    make<QLineEdit>(root, "filterTargetColumns", QRect(70, 280, 180, 20));
    return root;
}

} // namespace

const QString QBTGridClipPropertiesViewController::kInterfaceFileName = QStringLiteral("GridClipProperties");

void QBTGridClipPropertiesViewController::registerInterfaceFile()
{
    // call_once makes registration happen a single time however many controllers are built, even
    // from several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::Declaration declaration;
        // These names must match the object names given to make() in buildPanel; the constructor
        // looks the controls up by them.
        declaration.outlets = {QStringLiteral("typeButton_grid"), QStringLiteral("typeButton_list"),
                               QStringLiteral("typeButton_horizontal"), QStringLiteral("typeInfo"),
                               QStringLiteral("filterSourceDataSlotPopup"), QStringLiteral("filterTargetColumns")};
        for (const char* name : kCheckboxes)
            declaration.outlets.append(QString::fromLatin1(name));
        for (const char* name : kMargins)
            declaration.outlets.append(QString::fromLatin1(name));
        QBTInterfaceFile::registerFile(kInterfaceFileName, declaration, buildPanel);
    });
}

// The comma expression runs registerInterfaceFile() before the base constructor receives the name,
// so the file is registered before the base first uses it.
QBTGridClipPropertiesViewController::QBTGridClipPropertiesViewController(QObject* parent)
    : QBTPropertiesViewController((registerInterfaceFile(), kInterfaceFileName), parent)
{
    m_typeButtonGrid = outlet<ZWHighlightingIconButton>("typeButton_grid");
    m_typeButtonList = outlet<ZWHighlightingIconButton>("typeButton_list");
    m_typeButtonHorizontal = outlet<ZWHighlightingIconButton>("typeButton_horizontal");
    m_typeInfo = outlet<QLabel>("typeInfo");
    m_reverseRowOrderEnabled = outlet<QCheckBox>(kCheckboxes[0]);
    m_focusOnUpdatedRowEnabled = outlet<QCheckBox>(kCheckboxes[1]);
    m_scrollIndicatorsDisabled = outlet<QCheckBox>(kCheckboxes[2]);
    m_rowActionsEnabled = outlet<QCheckBox>(kCheckboxes[3]);
    m_filterSourceDataSlotPopup = outlet<ZWPopUpButton>("filterSourceDataSlotPopup");
    m_filterTargetColumns = outlet<QLineEdit>("filterTargetColumns");
    // The margins become scrub fields with the framework's increment and tint.
    ZWNumberScrubField** margins[] = {&m_topMargin, &m_bottomMargin, &m_topMarginAndroid};
    // Each scrub field that replaces a margin line edit is written through a pointer to its
    // member, so m_topMargin and the others hold the scrub fields, not the line edits.
    for (int i = 0; i < 3; ++i)
        *margins[i] = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(kMargins[i]), 2);
}
