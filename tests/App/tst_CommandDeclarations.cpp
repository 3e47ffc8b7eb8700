/*
 * Checks the command table by itself, then against a running app. The first test walks the
 * declarations once, remembering the ids, key bindings and toolbar items already taken, so a clash
 * fails at the second command to claim one. The second builds the app and compares the ids it
 * registered with the declared ones.
 */
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "Models/Commands/CommandDeclarations.h"
#include "Views/Commands/CommandPosts.h"

#include <QMap>
#include <QSet>

// Each command is declared once, in CommandDeclarations, and the running
// application gives each declared command exactly one handler.
class CommandDeclarationsTest : public QObject {
    Q_OBJECT
private slots:
    void eachCommandIsDeclaredOnce()
    {
        QSet<QString> ids;
        // Both maps lead from what was claimed to the id that claimed it, so a failure can name
        // both commands.
        QMap<ShortcutAction, QString> bindings;
        QMap<MainToolbarItemID, QString> toolbarItems;
        for (const CommandDeclaration &declaration : CommandDeclarations::all()) {
            const QString id = QString::fromLatin1(declaration.id);
            QVERIFY2(!ids.contains(id), qPrintable(id + QStringLiteral(" is declared twice")));
            ids.insert(id);
            QVERIFY2(declaration.menu != CommandMenu::none || declaration.binding || declaration.toolbarItem,
                     qPrintable(id + QStringLiteral(" has no menu item, key binding or toolbar item")));
            if (declaration.binding) {
                const ShortcutAction action = declaration.binding->action;
                QVERIFY2(!bindings.contains(action), qPrintable(id + QStringLiteral(" and ") + bindings.value(action)));
                bindings.insert(action, id);
                QCOMPARE(ShortcutActions::rawValue(action), id);
            }
            if (declaration.toolbarItem) {
                const MainToolbarItemID item = *declaration.toolbarItem;
                QVERIFY2(!toolbarItems.contains(item), qPrintable(id + QStringLiteral(" and ") + toolbarItems.value(item)));
                toolbarItems.insert(item, id);
            }
        }
        // Repeats were ruled out above, so reaching caseCount leaves no shortcut action without a
        // command.
        QCOMPARE(bindings.size(), ShortcutActions::caseCount);
    }

    void eachDeclaredCommandHasOneHandler()
    {
        TestEnvironment::instance().resetDefaults();
        QuillsteadApp app;
        QStringList handled;
        for (const AppCommand &command : app.commands().commands())
            handled << command.id;
        QStringList declared;
        for (const CommandDeclaration &declaration : CommandDeclarations::all())
            declared << QString::fromLatin1(declaration.id);
        // Sorting removes the order of registration but keeps repeats: two handlers for one id
        // make the lists differ, as a missing handler does.
        handled.sort();
        declared.sort();
        QCOMPARE(handled, declared);

        // Checked one way only: a declared command need not be among the posting ones.
        const QStringList posting = CommandPosts::commandIDs();
        for (const QString &id : posting)
            QVERIFY2(CommandDeclarations::find(id), qPrintable(id + QStringLiteral(" posts without a declaration")));
    }
};

QUILLSTEAD_TEST_MAIN(CommandDeclarationsTest)
#include "tst_CommandDeclarations.moc"
