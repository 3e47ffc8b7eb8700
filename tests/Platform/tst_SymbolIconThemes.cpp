#include "support/TestEnvironment.h"

#include "Platform/SystemSymbolIcons.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A theme of one 16-pixel folder holding each icon as an opaque square.
bool writeTheme(const QString &root, const QStringList &iconNames)
{
    if (!QDir().mkpath(root + QStringLiteral("/16/actions")))
        return false;
    QFile index(root + QStringLiteral("/index.theme"));
    if (!index.open(QIODevice::WriteOnly)
        || index.write("[Icon Theme]\nName=Test\nDirectories=16/actions\n\n[16/actions]\nSize=16\nType=Fixed\n") < 0)
        return false;
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::black);
    for (const QString &name : iconNames) {
        if (!square.save(root + QStringLiteral("/16/actions/") + name + QStringLiteral(".png")))
            return false;
    }
    return true;
}

} // namespace

// Own program: the icon themes are chosen and read once per process.
class SymbolIconThemesTest : public QObject {
    Q_OBJECT
private slots:
    // The desktop's theme lacks a symbol that the fallback theme has, and
    // does not inherit it: the fallback's index is read ahead as well, so
    // drawing that symbol reads no index on the main thread.
    void theFallbackThemeIsReadAheadToo()
    {
        const QString icons = TestEnvironment::instance().home() + QStringLiteral("/.local/share/icons");
        QVERIFY(writeTheme(icons + QStringLiteral("/desk"), {QStringLiteral("edit-copy")}));
        QVERIFY(writeTheme(icons + QStringLiteral("/spare"), {QStringLiteral("user-trash")}));
        // No system themes: nothing else can draw the symbols.
        const QTemporaryDir system;
        qputenv("XDG_DATA_DIRS", QFile::encodeName(system.path()));
        QIcon::setThemeSearchPaths({icons});
        QIcon::setThemeName(QStringLiteral("desk"));
        QIcon::setFallbackThemeName(QStringLiteral("spare"));

        SystemSymbolIcons::loadThemeAhead();
        // The first lookup takes the themes read ahead.
        QVERIFY(!SystemSymbolIcons::tintedPixmap(QStringLiteral("doc.on.doc"), QSize(16, 16), 1, Qt::red).isNull());
        // Read from now on, the fallback's index would give nothing.
        QVERIFY(QFile::remove(icons + QStringLiteral("/spare/index.theme")));
        const QImage trash =
            SystemSymbolIcons::tintedPixmap(QStringLiteral("trash"), QSize(16, 16), 1, Qt::red).toImage();
        QVERIFY(!trash.isNull());
        QCOMPARE(trash.pixelColor(8, 8), QColor(Qt::red));
    }
};

QUILLSTEAD_TEST_MAIN(SymbolIconThemesTest)
#include "tst_SymbolIconThemes.moc"
