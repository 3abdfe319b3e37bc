#include "QBTAndroidFragmentBehaviourWriting.h"

namespace {

// Writes no behaviour: the class gets its layout, its elements' code and nothing that reacts to data slots,
// the localization sheet, data-sheet rows or an action bar.
class QBTAndroidFragmentNoBehaviour : public QBTAndroidFragmentBehaviourWriting {
public:
    void writeLocalizationListener(QBTAndroidFragmentClassParts&, QBTAppExporter&) override {}
    void writeDataSlotListener(QBTAndroidFragmentClassParts&, QBTAppExporter&) override {}
    void writeDataSheetStartUp(QBTAndroidFragmentClassParts&, QBTAppExporter&) override {}
    void writeDataSlotInitialValues(QBTAndroidFragmentClassParts&, QBTAppExporter&) override {}
    QString writeActionBarMethods(QBTAndroidFragmentClassParts&, QBTAppExporter&) override { return QString(); }
    void writeActionBarColorUpdates(QBTAndroidFragmentClassParts&, QBTAppExporter&) override {}
    QString writeDataSlotUpdatedMethod(QBTAndroidFragmentClassParts&, QBTAppExporter&) override { return QString(); }
    QString writeUpdateLocalizedValuesMethod(QBTAndroidFragmentClassParts&, QBTAppExporter&) override
    {
        return QString();
    }
    QString writeDataSheetBindingMethods(QBTAndroidFragmentClassParts&, QBTAppExporter&) override
    {
        return QString();
    }
};

} // namespace

std::unique_ptr<QBTAndroidFragmentBehaviourWriting> QBTMakeAndroidFragmentBehaviourWriter()
{
    return std::make_unique<QBTAndroidFragmentNoBehaviour>();
}
