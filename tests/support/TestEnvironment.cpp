#include "TestEnvironment.h"

#include "Platform/UserDefaults.h"
#include "TestSupportPaths.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace {
// Declared before the defaults, so it is removed after they wrote their file into it.
std::unique_ptr<QTemporaryDir> s_root;
QString s_rootPath;
// The standard defaults the tests write to; replaced by each reset.
std::unique_ptr<UserDefaults> s_defaults;
} // namespace

void TestEnvironment::prepareProcess()
{
    if (!s_root)
        s_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillstead-test-XXXXXX"));
    Q_ASSERT(s_root->isValid());
    s_rootPath = s_root->path();
    const QByteArray home = QFile::encodeName(s_rootPath + QStringLiteral("/home"));
    QDir().mkpath(s_rootPath + QStringLiteral("/home/Documents"));
    QDir().mkpath(s_rootPath + QStringLiteral("/home/.config"));
    QDir().mkpath(s_rootPath + QStringLiteral("/home/.local/share"));
    QDir().mkpath(s_rootPath + QStringLiteral("/runtime"));
    QFile::setPermissions(s_rootPath + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ::setenv("HOME", home.constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(s_rootPath + QStringLiteral("/runtime")).constData(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").constData(), 1);
    ::setenv("TMPDIR", QFile::encodeName(s_rootPath).constData(), 1);
    // No test reaches the real update feed: nothing listens on this port.
    ::setenv("QuillsteadUpdateManifestURL", "http://127.0.0.1:9/updates/latest.json", 1);
    pinMachineSettings();
}

void TestEnvironment::pinMachineSettings()
{
    // Test data is found relative to the folder CTest starts a program in
    // (the compiler cache makes source paths relative to it).
    QDir::setCurrent(QStringLiteral(QUILLSTEAD_TEST_WORKING_DIR));
    const QByteArray support = QUILLSTEAD_TEST_SUPPORT_DIR;
    // Only the fonts scripts/setup installs, whatever else the machine has.
    ::setenv("FONTCONFIG_FILE", (support + "/fonts.conf").constData(), 1);
    ::unsetenv("FONTCONFIG_PATH");
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("LANGUAGE");
    // What a desktop session sets for its own programs: a platform theme,
    // a style, fonts and scale factors of its screens.
    for (const char *name : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_FONT_DPI", "QT_SCREEN_SCALE_FACTORS",
                             "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        ::unsetenv(name);
    // One 1920 × 1200 desktop screen at 96 dpi rather than the plugin's
    // 800 × 800 default, so windows open at the sizes a user's desktop gives
    // them. A platform that names its own screen (a test's child process at
    // another scale) and a real display (xcb, for checks only a window
    // system can make) are kept.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + support + "/offscreen-screen.json").constData(), 1);
        ::unsetenv("QT_SCALE_FACTOR");
    }
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        ::setenv("QT_LOGGING_RULES", "*.debug=false", 1);
}

TestEnvironment &TestEnvironment::instance()
{
    static TestEnvironment environment;
    return environment;
}

QString TestEnvironment::home() const { return s_rootPath + QStringLiteral("/home"); }
QString TestEnvironment::documents() const { return home() + QStringLiteral("/Documents"); }
QString TestEnvironment::applicationSupport() const { return home() + QStringLiteral("/.local/share/Quillstead"); }

UserDefaults &TestEnvironment::resetDefaults()
{
    return resetDefaults(QString());
}

UserDefaults &TestEnvironment::resetDefaults(const QString &fromFile)
{
    const QString path = UserDefaults::domainFilePath(UserDefaults::standardDomainName());
    UserDefaults::setStandard(nullptr);
    s_defaults.reset();
    QFile::remove(path);
    if (!fromFile.isEmpty()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::copy(fromFile, path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    s_defaults = std::make_unique<UserDefaults>(path);
    UserDefaults::setStandard(s_defaults.get());
    return *s_defaults;
}

QString TestEnvironment::hostileInput(const QString &name)
{
    const QString path = QFINDTESTDATA(QStringLiteral("hostile-inputs/") + name);
    if (path.isEmpty())
        qFatal("missing hostile input %s", qPrintable(name));
    return path;
}

QStringList TestEnvironment::hostileInputs()
{
    const QString folder = QFINDTESTDATA(QStringLiteral("hostile-inputs"));
    if (folder.isEmpty())
        qFatal("missing hostile inputs");
    const QDir dir(folder);
    QStringList paths;
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

QString renderToPng(QWidget *widget, const QString &name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // Swapped in whole: a copy of the test running beside this one reads the
    // file back, and must never see it half written. Packed at one of zlib's
    // quickest levels (quality 80): at the default a whole window took tens
    // of milliseconds, which hundreds of pictures a run add up.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && widget->grab().save(&file, "PNG", 80))
        file.commit();
    return path;
}
