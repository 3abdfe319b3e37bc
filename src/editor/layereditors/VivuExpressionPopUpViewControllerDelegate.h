#pragma once

class VivuExpressionPopUpViewController;

// What the expression pop-up tells its owner, which turns each change into an undoable edit.
class VivuExpressionPopUpViewControllerDelegate {
public:
    virtual ~VivuExpressionPopUpViewControllerDelegate() = default;
    // Before the parameter's expression changes, and after.
    virtual void expressionWillBeUpdatedInPopup(VivuExpressionPopUpViewController* popUp) = 0;
    virtual void expressionWasUpdatedInPopup(VivuExpressionPopUpViewController* popUp) = 0;
    // After a slider value of the parameter's expression context changed.
    virtual void expressionContextWasUpdatedInPopup(VivuExpressionPopUpViewController* popUp) = 0;
};
