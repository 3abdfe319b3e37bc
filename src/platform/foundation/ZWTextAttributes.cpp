/*
 * Defines the attribute and paragraph-style key strings declared in the header, spelled as the
 * platform's text system names them, so that maps built with them read as native text attributes.
 */
#include "ZWTextAttributes.h"

const QString kZWForegroundColorAttributeName = QStringLiteral("NSForegroundColor");
const QString kZWFontAttributeName = QStringLiteral("NSFont");
const QString kZWParagraphStyleAttributeName = QStringLiteral("NSParagraphStyle");
const QString kZWKernAttributeName = QStringLiteral("NSKern");
const QString kZWShadowAttributeName = QStringLiteral("NSShadow");

const QString kZWParagraphStyleAlignmentKey = QStringLiteral("alignment");
const QString kZWParagraphStyleLineSpacingKey = QStringLiteral("lineSpacing");
