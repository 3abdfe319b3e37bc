// A loadable module that is a binary gesture-input plug-in, for the plug-in registry's tests. Built
// twice: PLINTH_TEST_MODULE_IDENTIFIER names the package identifier it answers.
#include "ZWPluginModule.h"

#include <QObject>
#include <QtPlugin>

class PlinthGestureTestModule : public QObject, public ZWPluginModule, public ZWGestureInputPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZWPluginModule_iid)
    Q_INTERFACES(ZWPluginModule ZWGestureInputPlugin)
public:
    bool initWithURL(const QUrl& url) override
    {
        m_url = url;
        return true;
    }
    QString packageIdentifier() const override { return QStringLiteral(PLINTH_TEST_MODULE_IDENTIFIER); }
    QString gestureInputType() const override { return QStringLiteral("test"); }

private:
    QUrl m_url;
};

#include "PlinthGestureTestModule.moc"
