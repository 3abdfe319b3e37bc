#pragma once

#include "QBTProjectNodeViewController.h"

class QBTMapNoteTextEditing;
class QLabel;
class QPlainTextEdit;

// The content controller of a map section's block: the section's note in an editor (outlet _note), the
// thumbnail of its first multi-page screen (_devicePreview) and what it holds (_dataInfo).
class QBTMapSectionNodeViewController : public QBTProjectNodeViewController {
public:
    static const QString kPlaceholder; // "You can write a note to describe this section."
    // Registers the block's interface file, "MapSectionNodeEmb" (idempotent).
    static void registerInterfaceFile();

    explicit QBTMapSectionNodeViewController(const QString& interfaceFileName);
    QString controllerClassName() const override { return QStringLiteral("QBTMapSectionNodeViewController"); }
    // Square corners.
    double nodeCornerRounding() const override { return 0; }

    QPlainTextEdit* note() const;
    QLabel* dataInfo() const { return m_dataInfo; }
    void setNode(const TBNNodePtr& node) override;
    void updateDisplay();

private:
    QBTMapNoteTextEditing* m_noteEditing = nullptr;
    QLabel* m_dataInfo = nullptr;
};
