// Protects the version text the caption and the about window show.
#include "app/AppVersion.h"

#include <QRegularExpression>
#include <QtTest>

class TestAppVersion : public QObject
{
    Q_OBJECT
private slots:
    void versionTextSkipsThePatchNumber()
    {
        const QStringList parts = AppVersion::fullVersion().split(QLatin1Char('.'));
        QCOMPARE(parts.size(), 4);
        QCOMPARE(AppVersion::versionText(),
                 QStringLiteral("ver: %1.%2.%3").arg(parts[0], parts[1], parts[3]));
    }
};

QTEST_GUILESS_MAIN(TestAppVersion)
#include "tst_appversion.moc"
