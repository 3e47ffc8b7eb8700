#include "EditorFont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QRecursiveMutex>
#include <QPointer>

namespace {

// Whether a family is installed changes only when fonts are added or
// removed, which the application announces; asking the font system costs a
// fontconfig look-up, and every note shown asks several times.
bool hasFamily(const QString &name)
{
    static QRecursiveMutex mutex;
    static QHash<QString, bool> known;
    static QPointer<QGuiApplication> watched;
    QMutexLocker lock(&mutex);
    if (watched != qGuiApp) {
        known.clear();
        watched = qGuiApp;
        if (qGuiApp) {
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] {
                QMutexLocker lock(&mutex);
                known.clear();
            });
        }
    }
    const auto found = known.constFind(name);
    if (found != known.cend())
        return *found;
    const bool installed = QFontDatabase::hasFamily(name);
    // Without an application there is nothing to say the fonts changed.
    if (qGuiApp)
        known.insert(name, installed);
    return installed;
}

} // namespace

QFont editorFont(const QString &name, double pointSize)
{
    QFont font;
    if (name == QLatin1String("Menlo") && !hasFamily(name))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    else if (name.isEmpty() || name == QLatin1String(".AppleSystemUIFont") || !hasFamily(name))
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    else
        font = QFont(name);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}
