#include "QBTAppExporter_AndroidZavira.h"

#include "QBTFragmentWriter_Android.h"
#include "TBNNode.h"

QString QBTAppExporter_AndroidZavira::activityClassNameForFragment(const TBNNode* fragment)
{
    if (!fragment)
        return QString();
    QString className = classNameForFragment(fragment);
    const qsizetype at = className.lastIndexOf(QStringLiteral("Fragment"));
    if (at < 0)
        return className + QStringLiteral("Activity");
    return className.replace(at, 8, QStringLiteral("Activity"));
}

QString QBTAppExporter_AndroidZavira::activityClassNameForWrittenFragment(const TBNNode* fragment) const
{
    for (const auto& [screen, activityClass] : m_activityClassNames)
        if (screen == fragment)
            return activityClass;
    return QString();
}

void QBTAppExporter_AndroidZavira::fragmentUsesAndroidActivity(const TBNNode* fragment, const QString& activityName)
{
    setActivityClassNameForFragment(fragment, activityName);
}

QList<TBNNodePtr> QBTAppExporter_AndroidZavira::collectDrawerMenusTargetedInFragment(const TBNNode*)
{
    return {};
}

QString QBTAppExporter_AndroidZavira::codeForActivityMethodNamed(const QString&, const TBNNode*)
{
    return QString();
}

std::unique_ptr<QBTAndroidFragmentWriting> QBTAppExporter_AndroidZavira::makeAndroidFragmentWriter()
{
    return std::make_unique<QBTFragmentWriter_Android>();
}

std::unique_ptr<QBTAndroidActivityWriting> QBTAppExporter_AndroidZavira::makeAndroidActivityWriter()
{
    return nullptr;
}
