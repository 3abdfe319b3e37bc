#pragma once

#include "QBTMobileScreenFormat.h"

#include <QList>
#include <QString>
#include <memory>

class QBTClipLayoutRuleViewController;
class QBTScreenGuide;
class QWidget;

// What an edge rule editor (QBTClipLayoutRuleViewController) asks of its owner and tells it. Every
// message carries the editor first.
class QBTClipLayoutRuleViewControllerDelegate {
public:
    virtual ~QBTClipLayoutRuleViewControllerDelegate() = default;

    // The user picked constrainer segment `segment`; false puts the previous segment back.
    virtual bool clipLayoutControllerShouldSelectConstrainer(QBTClipLayoutRuleViewController* editor, int segment) = 0;
    // The keylines the editor's edge may be aligned to, in menu order.
    virtual QList<std::shared_ptr<QBTScreenGuide>> validScreenGuidesForClipLayoutController(
        QBTClipLayoutRuleViewController* editor) = 0;
    // The screen format being edited (0: none).
    virtual QBTMobileScreenFormat currentScreenFormatForClipLayoutController(QBTClipLayoutRuleViewController* editor) = 0;
    // The title check box turned the edge on or off.
    virtual void clipLayoutControllerWasToggled(QBTClipLayoutRuleViewController* editor) = 0;
    // A constrainer, keyline, centring or offset edit.
    virtual void clipLayoutControllerHasNewValues(QBTClipLayoutRuleViewController* editor) = 0;
    // The override button `sender` was pressed for `propertyName` (empty for an unknown button).
    virtual void clipLayoutControllerShouldToggleOverrideForProperty(QBTClipLayoutRuleViewController* editor,
                                                                     const QString& propertyName, QWidget* sender) = 0;
};
