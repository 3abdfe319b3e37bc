#pragma once

#include <QString>

// The code that reads a colour string of a data slot in the exported apps exactly as
// QBTColorUtils::colorFromString reads it at design time.
class QBTColorConversionCode {
public:
    // Statements that read the colour string of `stringExpression` into a local colour named color and
    // then run `colorAssignCode` (which uses it), for iOS (UIColor) and for Android (an int colour).
    static QString writeIOSColorConversionCodeFromStringValue(const QString& stringExpression,
                                                              const QString& colorAssignCode);
    static QString writeAndroidColorConversionCodeFromStringValue(const QString& stringExpression,
                                                                  const QString& colorAssignCode);
};
