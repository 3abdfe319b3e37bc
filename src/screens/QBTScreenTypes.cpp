/*
 * Registers the project types and then each screen class with the shared class registry. It
 * installs the default start-screen maker and preview-renderer factory only where none is set yet,
 * so a maker or factory set before this call is kept.
 */
#include "QBTScreenTypes.h"

#include "QBTAndroidWearWidgetFragment.h"
#include "QBTAppPatch.h"
#include "QBTAppleWatchWidgetFragment.h"
#include "QBTDocumentServices.h"
#include "QBTFragment.h"
#include "QBTFragmentPreviewRenderer.h"
#include "QBTFragmentStartScreenMaker.h"
#include "QBTGateFragment.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTProjectTypes.h"
#include "QBTSamsungEdgeWidgetFragment.h"
#include "QBTSequenceFragment.h"
#include "QBTTizenWearableWidgetFragment.h"
#include "QBTWidgetFragment.h"
#include "ZWClassRegistry.h"

void QBTScreensRegisterTypes()
{
    // Project types go in first; the screen classes follow in a fixed order.
    QBTProjectRegisterTypes();
    ZWClassRegistry::shared().registerClass<QBTFragment>();
    ZWClassRegistry::shared().registerClass<QBTMenuFragment>();
    ZWClassRegistry::shared().registerClass<QBTSequenceFragment>();
    ZWClassRegistry::shared().registerClass<QBTGateFragment>();
    ZWClassRegistry::shared().registerClass<QBTNestableFragment>();
    ZWClassRegistry::shared().registerClass<QBTWidgetFragment>();
    ZWClassRegistry::shared().registerClass<QBTSamsungEdgeWidgetFragment>();
    ZWClassRegistry::shared().registerClass<QBTAppleWatchWidgetFragment>();
    ZWClassRegistry::shared().registerClass<QBTAndroidWearWidgetFragment>();
    ZWClassRegistry::shared().registerClass<QBTTizenWearableWidgetFragment>();
    // A second call leaves the maker and factory installed by the first in place.
    if (!QBTAppPatch::startScreenMaker())
        QBTAppPatch::setStartScreenMaker(std::make_shared<QBTFragmentStartScreenMaker>());
    if (!QBTDocumentServices::previewRendererFactory())
        QBTDocumentServices::setPreviewRendererFactory([] { return std::make_unique<QBTFragmentPreviewRenderer>(); });
}
