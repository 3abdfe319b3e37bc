/*
 * Gives QBTInspectorViewController one factory for each of fourteen inspector sections, each
 * making a new inspector of the matching panel class. The factories return unique_ptr, so whoever
 * runs one owns the inspector it gets. They capture nothing, so every call builds an independent
 * instance. The adjustment and audio inspectors register their interface files on first
 * construction, so this function need not register those two panels first.
 */
#include "QBTLayerEditorsRegister.h"

#include "QBTInspectorViewController.h"
#include "VivuAdjustmentLayerInspector.h"
#include "VivuAudioElementInspector.h"
#include "VivuBitmapLayerInspector.h"
#include "VivuElementEffectInspector.h"
#include "VivuElementPropertiesInspector.h"
#include "VivuGradientInspector.h"
#include "VivuLayerEffectInspector.h"
#include "VivuLayerPropertiesInspector.h"
#include "VivuMovieLayerInspector.h"
#include "VivuPatternInspector.h"
#include "VivuScriptLayerInspector.h"
#include "VivuShapeLayerInspector.h"
#include "VivuTextLayerInspector.h"
#include "VivuVideoElementInspector.h"

// Each call passes the same fourteen factories to setInspectorFactory again; nothing here checks
// whether a section already has one.
void QBTLayerEditorsRegister()
{
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Layer,
                                                     [] { return std::make_unique<VivuLayerPropertiesInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Element,
                                                     [] { return std::make_unique<VivuElementPropertiesInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Image,
                                                     [] { return std::make_unique<VivuBitmapLayerInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Movie,
                                                     [] { return std::make_unique<VivuMovieLayerInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::VideoElement,
                                                     [] { return std::make_unique<VivuVideoElementInspector>(); });
    // Each VivuAudioElementInspector loads a fresh audio panel and connects both of its check
    // boxes to its toggle actions.
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::AudioElement,
                                                     [] { return std::make_unique<VivuAudioElementInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Script,
                                                     [] { return std::make_unique<VivuScriptLayerInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Effect,
                                                     [] { return std::make_unique<VivuLayerEffectInspector>(); });
    // Each VivuAdjustmentLayerInspector loads its own copy of the "AdjustmentProperties" panel and
    // wires its check box and sliders list in the constructor.
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Adjustment,
                                                     [] { return std::make_unique<VivuAdjustmentLayerInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::ElementEffect,
                                                     [] { return std::make_unique<VivuElementEffectInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Shape,
                                                     [] { return std::make_unique<VivuShapeLayerInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Gradient,
                                                     [] { return std::make_unique<VivuGradientInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Pattern,
                                                     [] { return std::make_unique<VivuPatternInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Text,
                                                     [] { return std::make_unique<VivuTextLayerInspector>(); });
}
