#pragma once

#include "QBTProjectNodeViewController.h"

class QBTMapNoteTextEditing;
class QPlainTextEdit;

// The content controller of a sticky note's block: the note's text in an editor (outlet _note).
class QBTMapNoteNodeViewController : public QBTProjectNodeViewController {
public:
    static const QString kPlaceholder; // "You can write a note here."
    // Registers the block's interface file, "MapNoteNodeEmb" (idempotent).
    static void registerInterfaceFile();

    explicit QBTMapNoteNodeViewController(const QString& interfaceFileName);
    QString controllerClassName() const override { return QStringLiteral("QBTMapNoteNodeViewController"); }
    // Square corners.
    double nodeCornerRounding() const override { return 0; }

    QPlainTextEdit* note() const;
    void setNode(const TBNNodePtr& node) override;
    void updateDisplay();

private:
    QBTMapNoteTextEditing* m_noteEditing = nullptr;
};
