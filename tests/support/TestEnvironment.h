#pragma once

#include "Platform/ApplicationTermination.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class UserDefaults;
class QWidget;

// Gives a test program its own HOME, XDG folders, Documents, Application
// Support and defaults file, so nothing touches the real user's data, and
// the same fonts, locale and screen on every machine, so a program runs the
// same by hand as under CTest.
class TestEnvironment {
public:
    // Must run before the QApplication is constructed.
    static void prepareProcess();
    static TestEnvironment &instance();

    QString home() const;
    QString documents() const;
    QString applicationSupport() const;

    // A fresh, empty defaults store installed as the standard one.
    UserDefaults &resetDefaults();
    // The same, holding what a defaults file holds.
    UserDefaults &resetDefaults(const QString &fromFile);

    // A file of tests/support/hostile-inputs: crafted files that once froze,
    // overflowed or emptied something.
    static QString hostileInput(const QString &name);
    // Every file of that folder, as paths.
    static QStringList hostileInputs();

private:
    TestEnvironment() = default;
    static void pinMachineSettings();
};

// Renders a widget (offscreen) to a PNG under the build folder; returns the path.
QString renderToPng(QWidget *widget, const QString &name);

// QTEST_MAIN with the private environment set up first. It ends as the
// app's main does: work left running on another thread (a render, a PDF
// being read) ends the process at once rather than racing the static
// destructors.
#define QUILLSTEAD_TEST_MAIN(TestObject)                          \
    int main(int argc, char *argv[])                              \
    {                                                             \
        TestEnvironment::prepareProcess();                        \
        int code = 0;                                             \
        {                                                         \
            QApplication app(argc, argv);                         \
            app.setAttribute(Qt::AA_Use96Dpi, true);              \
            TestEnvironment::instance().resetDefaults();          \
            TestObject tc;                                        \
            QTEST_SET_MAIN_SOURCE_PATH                            \
            code = QTest::qExec(&tc, argc, argv);                 \
        }                                                         \
        ApplicationTermination::exitIfWorkRemains(code);          \
        return code;                                              \
    }
