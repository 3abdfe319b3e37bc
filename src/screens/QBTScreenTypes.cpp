#include "QBTScreenTypes.h"

#include "QBTAppPatch.h"
#include "QBTDocumentServices.h"
#include "QBTFragment.h"
#include "QBTFragmentPreviewRenderer.h"
#include "QBTFragmentStartScreenMaker.h"
#include "QBTGateFragment.h"
#include "QBTMenuFragment.h"
#include "QBTProjectTypes.h"
#include "QBTSequenceFragment.h"
#include "ZWClassRegistry.h"

void QBTScreensRegisterTypes()
{
    QBTProjectRegisterTypes();
    ZWClassRegistry::shared().registerClass<QBTFragment>();
    ZWClassRegistry::shared().registerClass<QBTMenuFragment>();
    ZWClassRegistry::shared().registerClass<QBTSequenceFragment>();
    ZWClassRegistry::shared().registerClass<QBTGateFragment>();
    if (!QBTAppPatch::startScreenMaker())
        QBTAppPatch::setStartScreenMaker(std::make_shared<QBTFragmentStartScreenMaker>());
    if (!QBTDocumentServices::previewRendererFactory())
        QBTDocumentServices::setPreviewRendererFactory([] { return std::make_unique<QBTFragmentPreviewRenderer>(); });
}
