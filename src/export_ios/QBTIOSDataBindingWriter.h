#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <set>

class QBTAppExporter;
class QBTClipBaseElement;
class QBTDataSheetNode;
class QBTFragment;

// The parts of a generated view controller that tie it to the app's data, each a text for one place of
// the controller's files (the view controller writer puts them where its file order says).
struct QBTIOSDataBindingSections {
    // Header: the data-sheet classes the header imports (ascending), the public declarations, and for a
    // stencil the interfaces of its list cell classes.
    std::set<QString> headerDataSheetClasses;
    QString publicDeclarations;
    QString stencilCellInterfaces;
    // Implementation: private properties; the part of loadView after "dataSheetUpdatedElems" is made
    // (indented); the content of an auto-expanding screen ("\n…\n" indented 4 into loadView, empty
    // when there is none); texts appended to viewWillAppear: and viewDidDisappear:; the refresh block that
    // goes in front of viewWillAppear: on screens with data-sheet methods and layout code.
    QString privateProperties;
    QString loadViewCode;
    QString dynamicContentCode;
    QString willAppearCode;
    QString didDisappearCode;
    QString dataSheetRefreshCode;
    // Methods: dealloc and the data-sheet notification handlers; key-value observing, data-slot and
    // localization methods; list data sources and delegates; data-sheet methods; stencil cell classes.
    QString deallocAndNotificationMethods;
    QString observingMethods;
    QString listDataSourceMethods;
    QString dataSheetMethods;
    QString stencilCellImplementations;
    // A cell template could not be read (the exporter's run error says which).
    bool missingTemplate = false;
};

// Writes the data-bound sections of one view controller: the screen filled from a data sheet (as an
// auto-expanding sequence or from one row), elements that follow data slots, localized texts, and the
// data sources of List/Grid elements. The controller writer tells it every element with its description
// in element order, then takes the sections.
class QBTIOSDataBindingWriter {
public:
    // `generatesDataSheetMethods`: the controller takes its values from a data-sheet row (stencils always).
    QBTIOSDataBindingWriter(QBTFragment* fragment, QBTAppExporter* exporter, const QString& className, bool isStencil,
                            bool generatesDataSheetMethods);

    // Whether the screen makes its content from the rows of its source sheet (an auto-expanding sequence).
    bool isAutoexpandingSequence() const { return m_autoexpandingSheet != nullptr; }
    // Around the layout pass of such a screen: every element that can take one gets the longest text of
    // the column named like it, and a null text after the pass.
    void setOverrideTextsForLayout(const QList<std::shared_ptr<QBTClipBaseElement>>& clips) const;
    void clearOverrideTextsForLayout(const QList<std::shared_ptr<QBTClipBaseElement>>& clips) const;

    // One written element with its view description, in element order.
    void addElement(QBTClipBaseElement& clip, const QString& varName, const QVariantMap& description);
    // The sections; `hasLayoutCode`: the controller's layout method has a body.
    QBTIOSDataBindingSections finish(bool hasLayoutCode);

    // The object that owns a data slot, from the slot's access expression: the text before its last ".",
    // without one leading "(" and one trailing ")".
    static QString classNameFromDataSlotAccessor(const QString& accessor);

private:
    void writeAutoexpandingElement(QBTClipBaseElement& clip, const QString& varName);
    void writeScreenContents(QBTIOSDataBindingSections& out);
    void writeDataSheetMethods(QBTIOSDataBindingSections& out, bool hasLayoutCode);
    void writeDataSlots(QBTIOSDataBindingSections& out, const QString& localizationUpdate, const QStringList& languageSlot);
    void writeLocalization(QBTIOSDataBindingSections& out, QString* dataSlotUpdate, QStringList* observed);
    void writeLists(QBTIOSDataBindingSections& out);
    void writeStencilCells(QBTIOSDataBindingSections& out);
    QString dataSheetClassName() const;

    QBTFragment* m_fragment;
    QBTAppExporter* m_exporter;
    QString m_className;
    bool m_isStencil;
    bool m_generatesDataSheetMethods = false;
    std::shared_ptr<QBTDataSheetNode> m_autoexpandingSheet;
    QString m_dynamicContent;
    QList<QVariantMap> m_descriptions;
    struct Localized {
        QString varName;
        QString updateCode;
    };
    QList<Localized> m_localized;
    struct ListElement {
        QBTClipBaseElement* clip;
        QVariantMap dataSource;
    };
    QList<ListElement> m_collectionLists;
    QList<ListElement> m_tableLists;
};
