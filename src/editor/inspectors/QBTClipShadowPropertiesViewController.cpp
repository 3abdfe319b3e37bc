/*
 * Builds, registers and binds the element shadow panel. registerInterfaceFile records the outlet
 * names and buildPanel under the file name once per process. The constructor runs that
 * registration before the base class loads the file by name. It then replaces the three line edits
 * with number scrub fields, sets their steps, makes itself their delegate and chains their Tab
 * order. The delegate hooks add Tab focus to the sibling scrub fields so that Tab can move between
 * them.
 */
#include "QBTClipShadowPropertiesViewController.h"

#include "ZWColorWell.h"
#include "ZWNumberScrubField.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWSegmentedControl.h"

#include <QLineEdit>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

QWidget* buildPanel(QWidget* parent)
{
    // The root is 260×60 and carries the interface file's name. The names passed to make below are
    // the outlet names listed at registration.
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 60));
    root->setObjectName(QBTClipShadowPropertiesViewController::kInterfaceFileName);
    label(root, QStringLiteral("Shadow"), QRect(8, 8, 60, 17));
    segments(root, "shadowSeg",
             {QStringLiteral("None"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
              QStringLiteral("4"), QStringLiteral("Custom")},
             QRect(70, 6, 180, 20));
    make<QLineEdit>(root, "shadowSizeField", QRect(70, 32, 40, 20));
    make<QLineEdit>(root, "shadowDistanceXField", QRect(114, 32, 40, 20));
    make<QLineEdit>(root, "shadowDistanceYField", QRect(158, 32, 40, 20));
    make<ZWColorWell>(root, "shadowColor", QRect(204, 32, 46, 20));
    return root;
}

} // namespace

const QString QBTClipShadowPropertiesViewController::kInterfaceFileName = QStringLiteral("ClipShadowProperties");

void QBTClipShadowPropertiesViewController::registerInterfaceFile()
{
    // call_once means that constructing several panels registers the file only once, even across
    // threads.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                       {{QStringLiteral("shadowSeg"), QStringLiteral("shadowSizeField"),
                                         QStringLiteral("shadowDistanceXField"), QStringLiteral("shadowDistanceYField"),
                                         QStringLiteral("shadowColor")},
                                        {}},
                                       buildPanel);
    });
}

QBTClipShadowPropertiesViewController::QBTClipShadowPropertiesViewController(QObject* parent)
    : QBTPropertiesViewController((registerInterfaceFile(), kInterfaceFileName), parent)
{
    m_shadowSeg = outlet<ZWSegmentedControl>("shadowSeg");
    m_shadowColor = outlet<ZWColorWell>("shadowColor");
    // Each entry pairs the member to fill with its outlet name and scrub step: 1.0 for the size
    // and 0.1 for each offset.
    const std::pair<ZWNumberScrubField**, std::pair<const char*, double>> fields[] = {
        {&m_shadowSizeField, {"shadowSizeField", 1.0}},
        {&m_shadowDistanceXField, {"shadowDistanceXField", 0.1}},
        {&m_shadowDistanceYField, {"shadowDistanceYField", 0.1}}};
    ZWNumberScrubField* previous = nullptr;
    for (const auto& [member, field] : fields) {
        // The result is stored even when it is null, so a member stays null if its line edit was
        // not found or not replaced.
        ZWNumberScrubField* scrub = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(field.first), 2);
        *member = scrub;
        if (!scrub)
            continue;
        scrub->setIncrement(field.second);
        scrub->setInterfaceTint(1);
        scrub->setDelegate(this);
        // Tab order links only the fields that were created. If the X field is missing, Tab goes
        // from the size field straight to the Y field.
        if (previous)
            QWidget::setTabOrder(previous, scrub);
        previous = scrub;
    }
}

QList<ZWNumberScrubField*> QBTClipShadowPropertiesViewController::siblingScrubFields() const
{
    // The siblings are the children of the size field's parent. With no size field the list is
    // empty, and the tabbing hooks do nothing.
    QWidget* container = m_shadowSizeField ? m_shadowSizeField->parentWidget() : nullptr;
    // FindDirectChildrenOnly skips scrub fields nested deeper inside the container.
    return container ? container->findChildren<ZWNumberScrubField*>(Qt::FindDirectChildrenOnly)
                     : QList<ZWNumberScrubField*>();
}

void QBTClipShadowPropertiesViewController::startTabbingBetweenScrubFields(ZWNumberScrubField*)
{
    // OR-ing in TabFocus keeps whatever click or wheel focus the field already accepts.
    for (ZWNumberScrubField* field : siblingScrubFields())
        field->setFocusPolicy(Qt::FocusPolicy(field->focusPolicy() | Qt::TabFocus));
}

// The fields stay reachable by Tab, so that the next Tab goes on from the field reached.
void QBTClipShadowPropertiesViewController::endTabbingBetweenScrubFields(ZWNumberScrubField*) {}
