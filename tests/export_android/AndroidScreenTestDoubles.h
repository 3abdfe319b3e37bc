#pragma once

#include "AndroidExportTestSupport.h"
#include "PlinthTabButtonParts.h"
#include "QBTAndroidElementExportHooks.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTColorable.h"
#include "QBTLayoutNeighbours.h"
#include "QBTScreenExportServices.h"
#include "QBTTabIconRendering.h"
#include "VivuTextLayer.h"
#include "ZWKMPixelBuffer.h"

#include <gtest/gtest.h>
#include <memory>

// Elements and helpers for the tests of the Android activity, paging and behaviour writers.

// A plain element of a test screen.
class AndroidTestClip : public QBTClipBaseElement {
    ZW_OBJECT(AndroidTestClip, QBTClipBaseElement)
};

// A tab-bar button: its label, icon and colours are set by the test.
class AndroidTestTabButton : public AndroidTestClip,
                             public QBTTabBarButtonLayout,
                             public QBTTabIconRendering,
                             public QBTColorable {
    ZW_OBJECT(AndroidTestTabButton, AndroidTestClip)
public:
    std::shared_ptr<VivuTextLayer> label;
    std::shared_ptr<ZWKMPixelBuffer> icon;
    ZWColor custom;
    qint64 colorType = 1;

    quint64 iconPosition() const override { return 2; }
    void setIconPosition(quint64) override {}
    double baseFontSizeInPoints() const override { return 6; }
    void setBaseFontSizeInPoints(double) override {}
    void setUseCustomTextStyle(bool) override {}
    std::shared_ptr<VivuLayer> textLayer() const override { return label; }
    std::shared_ptr<ZWKMPixelBuffer> createTabIconPixelBuffer() const override { return icon; }
    qint64 clipColorType() const override { return colorType; }
    bool useCustomColor() const override { return custom.isValid(); }
    ZWColor customColor() const override { return custom; }
    bool useDataSlotColor() const override { return false; }
    ZWObjectPtr colorSourceDataSlot() const override { return nullptr; }
    ZWColor appColorForClipColorType(qint64 type) const override
    {
        return QBTClipBaseElement::appColorForClipColorType(type);
    }
};

// A text view (its writer's): localizable, and bound to a data slot when `slotName` is set.
class AndroidTestTextClip : public AndroidTestClip {
    ZW_OBJECT(AndroidTestTextClip, AndroidTestClip)
public:
    QString slotName;

    bool supportsLocalization() const override { return true; }
};

class AndroidTestTextClipExport : public QBTClipBaseElementExport,
                                  public QBTAndroidStandardWidgetHook,
                                  public QBTAndroidTextUpdateHook,
                                  public QBTAndroidDataSlotUpdateHook {
public:
    using Model = AndroidTestTextClip;
    explicit AndroidTestTextClipExport(AndroidTestTextClip& clip) : QBTClipBaseElementExport(clip), m_clip(clip) {}
    bool isExportableAsStandardAndroidWidget() const override { return true; }
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter*, const QString&, ZWError*) override
    {
        return QVariantMap{{QStringLiteral("className"), QStringLiteral("TextView")}};
    }
    std::optional<QString> writeAndroidTextUpdateCodeWithExporter(QBTAppExporter*, const QString& clipVarName,
                                                                  const QString& sourceVarName) override
    {
        return clipVarName + QStringLiteral(".setText(") + sourceVarName + QStringLiteral(");\n");
    }
    std::optional<QString> writeAndroidDataSlotUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                      QStringList* usedDataSlotNames) override;

private:
    AndroidTestTextClip& m_clip;
};

// Registers the classes above and their writers (with every writer of the model).
void AndroidScreenTestRegisterTypes();

// A new element of the class in a container of its own, appended to the screen.
template <class T = AndroidTestClip>
std::shared_ptr<T> AndroidTestAddElement(QBTFragment& screen, const QString& name);

// Appends a step (action kind, target) to the element's sequence for the touch kind and enables the kind.
void AndroidTestAddStep(QBTClipBaseElement& element, quint64 touch, quint64 action, const ZWObjectPtr& target);


// Makes the screen write its activity the way screens do (QBTWriteAndroidActivity with its drawers) after
// the test screen wrote its stand-in classes.
void AndroidTestWriteActivityOnExport(const std::shared_ptr<AndroidTestScreen>& screen);

// `aapt package` of the exported manifest and resources (with the stub resources), generating R.java
// into `folder`, then javac of every exported Java class with that R class against the stubs.
::testing::AssertionResult AndroidTestProjectBuilds(const AndroidExportFixture& fixture, const QString& folder);
