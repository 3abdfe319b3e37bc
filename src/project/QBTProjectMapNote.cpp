#include "QBTProjectMapNote.h"

#include "ZWCoder.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTProjectMapNote, TBNNode)

void QBTProjectMapNote::defineProperties(ZWClassInfo& info)
{
    using T = QBTProjectMapNote;
    // No text is written as the empty text; a missing key reads as none.
    info.addProperty("userNote", &T::userNote, &T::setUserNote)
        .archived("QBT::userNote", ZWArchiveOption::NullAsEmpty);
}

void QBTProjectMapNote::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTProjectMapNote::initWithCoder(ZWCoder& coder)
{
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
