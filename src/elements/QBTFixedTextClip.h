#pragma once

#include "QBTExpandingTextClip.h"
#include "QBTTextFadingOut.h"

// "Fixed Text": a text whose box keeps the height the layout gives it, with an optional fade-out of the
// text towards the bottom edge. Everything else is the expanding text's (its writer writes a UITextView on
// iOS: QBTFixedTextClipExport).
class QBTFixedTextClip : public QBTExpandingTextClip, public QBTTextFadingOut {
    ZW_OBJECT(QBTFixedTextClip, QBTExpandingTextClip)
public:
    QBTFixedTextClip();
    ~QBTFixedTextClip() override;
    static void defineProperties(ZWClassInfo& info);

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    QString displayableTypeString() const override { return QStringLiteral("Fixed Text"); }
    bool useFixedLayoutHeight() const override { return true; }

    bool fadeOutBottom() const override { return m_fadeOutBottom; }
    // Stores the flag and sets it on the text node, which then draws the text fading out at the bottom.
    void setFadeOutBottom(bool fade);


private:
    // Written as a boolean number object, read back from any number.
    void encodeFadeOutBottom(ZWCoder& coder, const QString& key) const;
    void decodeFadeOutBottom(ZWCoder& coder, const QString& key);

    bool m_fadeOutBottom = false;
};

using QBTFixedTextClipPtr = std::shared_ptr<QBTFixedTextClip>;
