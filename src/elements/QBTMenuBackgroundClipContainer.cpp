/*
 * Builds and reads the legacy background container. A new one is named "gradient pattern" and,
 * when no class is preferred, holds a pattern element of the same name. Each archive it writes
 * carries a marker key, and reading an archive that lacks the key renames a container still called
 * "Background".
 */
#include "QBTMenuBackgroundClipContainer.h"

#include "ZWCoder.h"

ZW_DEFINE_CLASS(QBTMenuBackgroundClipContainer, QBTSingleClipContainer)

const QString QBTMenuBackgroundClipContainer::kPatternClipClassName = QStringLiteral("QBTPatternClip");

namespace {
const QString kNewDefaultNameKey = QStringLiteral("QBT::hasNewDefaultName_2015-02");
const QString kOldDefaultName = QStringLiteral("Background");
const QString kDefaultName = QStringLiteral("gradient pattern");
} // namespace

void QBTMenuBackgroundClipContainer::initWithName(const QString& name, const ZWClassInfo* preferredClipClass,
                                                  const ZWObjectPtr& plugin)
{
    // Only a null name takes the default; an empty but non-null name is kept as given.
    const QString containerName = name.isNull() ? kDefaultName : name;
    QBTSingleClipContainer::initWithName(containerName, preferredClipClass, plugin);
    if (!preferredClipClass)
        setClip(makeClipOfClassNamed(kPatternClipClassName, containerName));
}

void QBTMenuBackgroundClipContainer::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    // The value is always true; initWithCoder checks only whether the key is present, which shows
    // the name was written after the rename.
    coder.encodeBool(true, kNewDefaultNameKey);
}

bool QBTMenuBackgroundClipContainer::initWithCoder(ZWCoder& coder)
{
    if (!SuperClass::initWithCoder(coder))
        return false;
    // Archives written before the default name changed call the container "Background".
    if (!coder.containsValueForKey(kNewDefaultNameKey) && name() == kOldDefaultName)
        setName(kDefaultName);
    return true;
}
