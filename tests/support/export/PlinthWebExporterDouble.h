#pragma once

#include "QBTAppExporter.h"
#include "QBTWebExportServices.h"

#include <QSet>
#include <QStringList>

// A web exporter as the elements' web code sees it: the exporter operations answer fixed, valid JavaScript
// and each call is recorded in `calls` ("<operation>(<argument>)"), so a test can check what the code asked
// and that every answer lands where it belongs. It writes no project.
//
// - Screens have the component "<screen name as identifier, first letter upper-case>Screen", unless listed in `withoutComponent`;
//   other objects have none.
// - A go-to target's expression is the component's name as a string ('HomeScreen'); a switch node's is
//   "this.screenForSwitch_<name>()", with that method put into the further methods.
// - Property access is "." and the name; a data sheet is "this.props.appActions.dataSheets['<name>']", a
//   slot "this.props.appActions.dataSlots['<name>']" (names escaped).
// - CSS handed to the app is kept by coalescing id in `appCSS`.
class PlinthWebExporterDouble : public QBTAppExporter, public QBTWebExportServices {
public:
    PlinthWebExporterDouble();

    QStringList calls;
    QSet<const TBNNode*> withoutComponent;
    QMap<QString, QString> appCSS;

    QString classNameForFragment(const TBNNode* fragment) override;
    QString writeTransitionTargetCodeForProjectObject(const ZWObjectPtr& target, ZWOrderedMap* otherMethods,
                                                      bool declareOtherMethodsInLocalScope,
                                                      bool referenceDataSlotsDirectly) override;
    QString propertyAccessForPropName(const QString& propName) override;
    QString _writeDataAccessForDataSheetNamed(const QString& sheetName) override;
    QString _writeDataAccessForDataSlotNamed(const QString& slotName) override;
    void appendToAppCSS(const QString& css, const QString& coalescingId) override;
};
