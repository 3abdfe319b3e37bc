#include "PlinthTestSupport.h"

#include "ZWLog.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    PlinthTestUseProjectFonts();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("PlinthworkTests"));
    QCoreApplication::setApplicationName(QStringLiteral("PlinthworkTests"));
    if (qgetenv("PLINTH_TEST_VERBOSE_LOG").isEmpty())
        ZWLogSetStandardErrorEnabled(false);
    return RUN_ALL_TESTS();
}
