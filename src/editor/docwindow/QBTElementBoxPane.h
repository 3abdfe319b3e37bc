#pragma once

#include "QBTDocumentPane.h"

#include <QVariantList>

// The element palette slot (subview 0 of "elementBoxAndDevPreview"): what the project window calls of
// the palette (QBTElementBoxViewController). The window gives the palette a document, never a
// delegate; setDocument rebuilds the catalogue.
class QBTElementBoxPane : public QBTDocumentPane {
public:
    // 0 every element, 1 only text and graphics, 2 a limited set (a detail line shows above the palette).
    virtual void setElementAvailability(qint64 availability) = 0;
    // What the palette says when elements are unavailable; a null string shows an empty text.
    virtual void setElementsUnavailablePlaceholderString(const QString& text) = 0;
    // The element classes offered (entries {"class": class name, …}), or empty for no restriction.
    virtual void setSupportedElementClasses(const QVariantList& classes) = 0;
};
