#pragma once

#include "QBTAndroidFragmentBehaviourWriting.h"

// The behaviour of a generated Android screen class: the reaction to data slots and to the localization
// sheet, the binding to a data-sheet row and the action bar of a multi-page screen. Stateless; the
// fragment writer calls each piece once per class (QBTAndroidFragmentBehaviourWriting).
//
// The action-bar colour slots join the used data slots, so the class listens to them and pushes their
// initial values like every other slot it uses.
class QBTFragmentBehaviourWriter_Android : public QBTAndroidFragmentBehaviourWriting {
public:
    void writeLocalizationListener(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) override;
    void writeDataSlotListener(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) override;
    void writeDataSheetStartUp(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) override;
    void writeDataSlotInitialValues(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) override;
    QString writeActionBarMethods(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) override;
    void writeActionBarColorUpdates(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) override;
    QString writeDataSlotUpdatedMethod(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) override;
    QString writeUpdateLocalizedValuesMethod(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) override;
    QString writeDataSheetBindingMethods(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter) override;

    // Whether the screen is where its navigation starts: no up arrow and no handling of it. A screen with
    // a custom back button never is; one that allows going back is, unless a screen that links to it can
    // be navigated back to or is a stencil; one that does not allow it always is.
    static bool isNavigationRoot(const QBTFragment& screen);
};
