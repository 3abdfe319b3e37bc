#pragma once

#include "QBTClipBaseElement.h"

// The page markers of a multi-page screen, so far as the screens need them: the screen finds its
// page-markers track by this class (or a subclass) and the exporters read the kind of indicator. The
// markers' drawing comes with the chrome elements.
class QBTSequenceNavClip : public QBTClipBaseElement {
    ZW_OBJECT(QBTSequenceNavClip, QBTClipBaseElement)
public:
    enum NavType : quint64 {
        NavTypeDots = 0,
        NavTypePageNumber = 2, // "N / N"
    };
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Page markers"); }

    // 0 dots, 2 a page-number text; other values show no indicator.
    quint64 navType() const { return m_navType; }
    void setNavType(quint64 type) { m_navType = type; }

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    quint64 m_navType = NavTypeDots;
};

// The page markers of round watch faces, laid along the edge of the face.
class QBTRoundScreenSequenceNavClip : public QBTSequenceNavClip {
    ZW_OBJECT(QBTRoundScreenSequenceNavClip, QBTSequenceNavClip)
};

using QBTSequenceNavClipPtr = std::shared_ptr<QBTSequenceNavClip>;
