/*
 * Puts a scrub field where a line edit was, copying its geometry, name, tag, tool tip, enabling,
 * alignment and parsed value. It then takes the edit's place in its parent's layout, strips and
 * hides the edit, and leaves it as what the new field's actions write through.
 */
#include "ZWReplaceInputFieldWithNumberScrubField.h"

#include "ZWNumberScrubField.h"
#include "ZWViewWithTag.h"

#include <QLayout>
#include <QLineEdit>

ZWNumberScrubField* ZWReplaceInputFieldWithNumberScrubField(QLineEdit* field, int tint)
{
    if (!field)
        return nullptr;
    QWidget* parent = field->parentWidget();
    auto* scrub = new ZWNumberScrubField(parent);
    scrub->setInterfaceTint(tint);
    scrub->setGeometry(field->geometry());
    scrub->setObjectName(field->objectName());
    ZWSetViewTag(scrub, ZWViewTag(field));
    scrub->setToolTip(field->toolTip());
    scrub->setEnabled(field->isEnabled());
    scrub->setAlignment(field->alignment());
    bool ok = false;
    const double value = field->text().toDouble(&ok);
    // Text that does not parse, such as "abc" or an empty string, starts the scrub at 0.
    scrub->setDoubleValue(ok ? value : 0);
    if (parent && parent->layout())
        delete parent->layout()->replaceWidget(field, scrub);
    // The old field no longer answers lookups by name or tag.
    field->setObjectName(QString());
    ZWSetViewTag(field, 0);
    field->hide();
    if (parent && parent->isVisible())
        scrub->show();
    // The edit is the connection's context, so the connection ends if the edit is destroyed.
    QObject::connect(scrub, &ZWNumberScrubField::action, field, [field](ZWNumberScrubField* sender) {
        field->setText(sender->text());
        emit field->editingFinished();
    });
    return scrub;
}
