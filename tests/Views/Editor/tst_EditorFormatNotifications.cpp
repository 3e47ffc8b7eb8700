/*
 * Checks the notification names of the editor's format and shape commands, and the marker that
 * stands for a null value in their user info. The name lists are tested for size, duplicates and
 * spelling, so adding or dropping a name means changing the counts here too.
 */
#include "support/TestEnvironment.h"

#include "Views/Editor/Formatting/EditorFormatNotifications.h"

#include <QRegularExpression>
#include <QSet>

class tst_EditorFormatNotifications : public QObject {
    Q_OBJECT

private slots:
    void namesFollowTheBusConvention();
    void nullValueIsDistinctFromAbsentAndColours();
};

void tst_EditorFormatNotifications::namesFollowTheBusConvention()
{
    const QStringList format = EditorFormatNotifications::allNames();
    const QStringList shapes = EditorShapeInspectorNotifications::allNames();
    QCOMPARE(format.size(), 28);
    QCOMPARE(shapes.size(), 15);
    // A set drops duplicates, so an equal size proves that no two commands share a name.
    QCOMPARE(QSet<QString>(format.cbegin(), format.cend()).size(), 28);
    QCOMPARE(QSet<QString>(shapes.cbegin(), shapes.cend()).size(), 15);
    // Anchored at both ends: after the prefix come a capital and at least one more letter, so
    // digits, further dots and a lower-case start all fail.
    const QRegularExpression formatName(QStringLiteral("^Quillstead\\.EditorFormat\\.[A-Z][A-Za-z]+$"));
    for (const QString &name : format)
        QVERIFY2(formatName.match(name).hasMatch(), qPrintable(name));
    const QRegularExpression shapeName(QStringLiteral("^Quillstead\\.ShapeInspector\\.[A-Z][A-Za-z]+$"));
    for (const QString &name : shapes)
        QVERIFY2(shapeName.match(name).hasMatch(), qPrintable(name));
    // The two colour commands are the documented exceptions without "Set".
    QCOMPARE(EditorFormatNotifications::setForegroundNSColor, QStringLiteral("Quillstead.EditorFormat.ForegroundNSColor"));
    QCOMPARE(EditorFormatNotifications::setHighlightNSColor, QStringLiteral("Quillstead.EditorFormat.HighlightNSColor"));
    QCOMPARE(EditorShapeInspectorNotifications::deleteShapes, QStringLiteral("Quillstead.ShapeInspector.Delete"));
}

void tst_EditorFormatNotifications::nullValueIsDistinctFromAbsentAndColours()
{
    QVariantMap userInfo{{EditorFormatNotifications::UserInfoKey::highlightNSColor, EditorFormatNotifications::nullValue()}};
    QVERIFY(EditorFormatNotifications::isNullValue(userInfo.value(EditorFormatNotifications::UserInfoKey::highlightNSColor)));
    // A missing key yields an invalid QVariant, which must not count as the null marker; otherwise
    // leaving a key out would read the same as sending null.
    QVERIFY(!EditorFormatNotifications::isNullValue(userInfo.value(QStringLiteral("missing"))));
    QVERIFY(!EditorFormatNotifications::isNullValue(QVariant::fromValue(QColor(Qt::red))));
}

QUILLSTEAD_TEST_MAIN(tst_EditorFormatNotifications)
#include "tst_EditorFormatNotifications.moc"
