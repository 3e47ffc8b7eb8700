#include "support/PdfFixtures.h"
#include "support/RecordingUserInteraction.h"
#include "support/StarterProject.h"
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Models/Records/QXChartAttachment.h"
#include "Platform/ApplicationTermination.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/Widgets/DialogUserInteraction.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "State/Appearance/BundledAppearanceThemes.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Utilities/RichText/NoteOutputJob.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Pdf/PDFAssetStore.h"
#include "Utilities/Formatting/TextRuns.h"
#include "Views/Window/ContentView.h"
#include "Views/Editor/Pane/EditorNoteSurface.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/Pane/EditorStatusBar.h"
#include "Views/Editor/TextView/EditorFindStrip.h"
#include "Views/Window/Inspector/InspectorVersionHistorySection.h"
#include "Views/Window/Inspector/VersionHistoryTimeline.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"
#include "Views/Editor/TextView/EditorTextBridge.h"
#include "Views/Editor/Objects/NoteShapesLayer.h"
#include "Views/Editor/Objects/QXChartEditorPanel.h"
#include "Views/Editor/Objects/ShapePickerPanelController.h"
#include "Views/Editor/Pdf/PdfPageView.h"
#include "Views/Editor/Pdf/QuillPDFEditorView.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Binder/TitleEditor/BinderTitleEditorTextView.h"
#include "Views/Binder/TitleEditor/BinderTitleRichTextEditor.h"
#include "Views/Editor/Pane/EditorTitleLine.h"
#include "Views/Window/IconsAndTitles/IconsAndTitlesView.h"
#include "Views/Window/IconsAndTitles/RichTitlesPane.h"
#include "Views/Window/Inspector/Formatting/InspectorChartCard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QMenu>
#include <QClipboard>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>

#include <poppler-qt6.h>

namespace {

int chartCount(const QTextDocument *document)
{
    int count = 0;
    for (const TextRuns::Run &run : TextRuns::inRange(document, 0, document->characterCount() - 1)) {
        if (std::dynamic_pointer_cast<QXChartAttachment>(TextAttachment::fromFormat(run.format)))
            ++count;
    }
    return count;
}

// The app on a fresh library, with one project open and its window shown.
struct Workspace {
    explicit Workspace(const QString &editorMode)
    {
        TestEnvironment::instance().resetDefaults();
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), editorMode);
        UserDefaults::standard().setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
        app = std::make_unique<QuillsteadApp>();
        appState = app->environment().appState;
        window = app->showInitialWindows();
        root = window->findChild<RootContentView *>();
        project = appState->createProject(QStringLiteral("Edits"), std::nullopt).value();
    }
    ~Workspace() { closeAllWindows(); }

    // A new note, shown in the pane with the keyboard in its text.
    QuillsteadTextView *newNote()
    {
        if (!QTest::qWaitFor([this] { return root->workspace() != nullptr; }))
            return nullptr;
        const std::optional<QUuid> before = appState->selectedNoteID();
        NotificationCenter::defaultCenter().post(AppCommandEvents::newNote);
        pane = root->workspace()->findChild<EditorPaneView *>();
        if (!QTest::qWaitFor([this, before] {
                return pane->editor() && appState->selectedNoteID() != before
                    && pane->editor()->textView()->editorNoteID() == appState->selectedNoteID();
            }))
            return nullptr;
        QuillsteadTextView *text = pane->editor()->textView();
        text->setFocus();
        if (!QTest::qWaitFor([text] { return text->hasFocus(); }))
            return nullptr;
        return text;
    }
    // newNote() under the dark theme.
    QuillsteadTextView *newNoteInDarkTheme()
    {
        AppearanceThemeLibrary::shared().applyTheme(QUuid(BundledAppearanceThemes::quillsteadSignatureBundleID),
                                                    AppearanceThemeMode::dark);
        return newNote();
    }
    // A file named `name` holding `contents`, imported as a file the user picked.
    Result<NoteRecord> importFile(const QString &name, const QByteArray &contents)
    {
        const QString path = incoming.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            return Error{QStringLiteral("“%1” couldn't be written.").arg(name)};
        file.close();
        return appState->importFinderFileIntoCurrentProject(path);
    }
    QAction *item(const QStringList &path) const { return menuItem(window->menuBar(), path); }

    // Where importFile() writes; it outlives the app.
    QTemporaryDir incoming;
    std::unique_ptr<QuillsteadApp> app;
    AppState *appState = nullptr;
    QPointer<SceneWindow> window;
    RootContentView *root = nullptr;
    EditorPaneView *pane = nullptr;
    QuillProjectRecord project;
};

} // namespace

class EditsKeptEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    // Return in the inspector's tag field adds the tag and nothing else: the
    // window passed the key on to the first default button it found once Add
    // had gone grey, the version history's Browse, which opened its sheet.
    void returnInTheTagFieldOnlyAddsTheTag()
    {
        Workspace w(QStringLiteral("Rich Text"));
        QVERIFY(w.newNote());
        const auto named = [&w](const QString &name) {
            for (QWidget *widget : w.window->findChildren<QWidget *>()) {
                if (widget->accessibleName() == name && widget->isVisible())
                    return widget;
            }
            return static_cast<QWidget *>(nullptr);
        };
        auto *documentTab = qobject_cast<QAbstractButton *>(named(QStringLiteral("Document")));
        QVERIFY(documentTab);
        QTest::mouseClick(documentTab, Qt::LeftButton);
        QTRY_VERIFY(named(QStringLiteral("Add tag…")) && named(QStringLiteral("Save Point")));
        // With a snapshot to browse, Browse can be pressed.
        QTest::mouseClick(named(QStringLiteral("Save Point")), Qt::LeftButton);
        QTRY_VERIFY(named(QStringLiteral("Browse")) && named(QStringLiteral("Browse"))->isEnabled());
        auto *field = qobject_cast<QLineEdit *>(named(QStringLiteral("Add tag…")));
        QVERIFY(field);
        QSignalSpy browsed(qobject_cast<QAbstractButton *>(named(QStringLiteral("Browse"))), &QAbstractButton::clicked);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("alpha"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(w.appState->selectedNote()->tags, QStringList{QStringLiteral("alpha")});
        // A button pressed by the key is clicked once its press has shown.
        QVERIFY(!browsed.wait(500));
        QVERIFY(field->hasFocus());
    }

    // Typing a chart's title in the inspector keeps the keyboard in the card;
    // the chart and the text around it stay, in the editor and in the store.
    void typingAChartTitleInTheInspectorKeepsTheChart()
    {
        RecordingUserInteraction interaction;
        QXChartEditorPanel::setModalRunner([](QXChartKind kind, const std::optional<QXChartBlock> &, QWidget *) {
            QXChartBlock block;
            block.kind = kind;
            return std::optional(block);
        });
        Workspace w(QStringLiteral("Rich Text"));
        QuillsteadTextView *text = w.newNote();
        QVERIFY(text);
        QTest::keyClicks(text, QStringLiteral("intro"));
        QTest::keyClick(text, Qt::Key_Return);
        w.item({QStringLiteral("Insert"), QStringLiteral("Chart"), QStringLiteral("Pie")})->trigger();
        QXChartEditorPanel::setModalRunner({});
        QCOMPARE(chartCount(text->document()), 1);

        auto *card = w.window->findChild<InspectorChartCard *>();
        QVERIFY(card);
        QTRY_VERIFY(card->titleField()->isVisible());
        QTest::mouseClick(card->titleField(), Qt::LeftButton);
        QTRY_VERIFY(card->titleField()->hasFocus());
        QTest::keyClicks(card->titleField(), QStringLiteral("Rev"));

        QVERIFY(card->titleField()->hasFocus());
        QCOMPARE(card->titleField()->text(), QStringLiteral("Rev"));
        QCOMPARE(chartCount(text->document()), 1);
        QVERIFY(text->toPlainText().startsWith(QStringLiteral("intro\n")));
        QTRY_VERIFY_WITH_TIMEOUT(w.appState->selectedNote()->richContentPayload
                                     && chartCount(AttachmentManager::attributedString(
                                                       *w.appState->selectedNote()->richContentPayload)
                                                       .get())
                                            == 1,
                                 5000);
        QVERIFY(w.appState->selectedNote()->body.startsWith(QStringLiteral("intro\n")));
    }

    // Shapes live only beside rich text: in the other modes the command and
    // the picker's pick beep, and nothing is drawn for the next key to drop.
    void insertShapeOutsideRichTextBeeps()
    {
        RecordingUserInteraction interaction;
        Workspace w(QStringLiteral("Plain Text"));
        QuillsteadTextView *text = w.newNote();
        QVERIFY(text);
        QTest::keyClicks(text, QStringLiteral("plain"));
        w.item({QStringLiteral("Format"), QStringLiteral("Insert Shape…")})->trigger();
        QCOMPARE(interaction.beeps, 1);
        ShapePickerPanelController &picker = ShapePickerPanelController::shared();
        QVERIFY(!picker.panel() || !picker.panel()->isVisible());

        // A pick from a panel opened for the note (the inspector's Shape tab opens it directly).
        NotificationCenter::defaultCenter().post(
            AppCommandEvents::insertShape, nullptr,
            {{AppCommandEvents::UserInfoKey::targetNoteID, QVariant::fromValue(w.appState->selectedNote()->id)},
             {AppCommandEvents::UserInfoKey::shapeType, QStringLiteral("star")}});
        QCOMPARE(interaction.beeps, 2);
        QVERIFY(text->shapesLayer()->shapes().isEmpty());
    }

    // The chooser returns before the window manager makes the main window
    // active again; the link still goes over the selection it was asked for.
    void linkSelectionToNoteThroughTheRealChooser()
    {
        Workspace w(QStringLiteral("Rich Text"));
        QuillsteadTextView *target = w.newNote();
        QVERIFY(target);
        QTest::keyClicks(target, QStringLiteral("Target"));
        QuillsteadTextView *text = w.newNote();
        QVERIFY(text);
        QTest::keyClicks(text, QStringLiteral("see here"));
        QTextCursor word(text->document());
        word.setPosition(0);
        word.setPosition(3, QTextCursor::KeepAnchor);
        text->setTextCursor(word);
        const QUuid targetID = [&w] {
            for (const NoteRecord &note : w.appState->notes()) {
                if (note.id != w.appState->selectedNote()->id)
                    return note.id;
            }
            return QUuid();
        }();

        DialogUserInteraction dialogs;
        UserInteraction::setCurrent(&dialogs);
        bool answered = false;
        QTimer::singleShot(0, [&answered] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // What the window manager does: the main window is not active again yet.
            QObject::connect(dialog, &QDialog::finished, [] { QApplication::setActiveWindow(nullptr); });
            // The list fills once gathered, its first note chosen.
            auto *notes = dialog->findChild<QComboBox *>();
            QTRY_COMPARE(notes->currentIndex(), 0);
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == QLatin1String("Link")) {
                    answered = true;
                    QTest::mouseClick(button, Qt::LeftButton);
                }
            }
        });
        w.item({QStringLiteral("Edit"), QStringLiteral("Link Selection to Note…")})->trigger();
        UserInteraction::setCurrent(nullptr);
        QVERIFY(answered);

        QTextCursor probe(text->document());
        probe.setPosition(1);
        QCOMPARE(probe.charFormat().anchorHref(), EditorTextBridge::noteLinkUrl(targetID));
        probe.setPosition(5);
        QVERIFY(!probe.charFormat().isAnchor());
        QTRY_VERIFY_WITH_TIMEOUT(w.appState->selectedNote()->bodyRTF
                                     && w.appState->selectedNote()->bodyRTF->contains(
                                         EditorTextBridge::noteLinkUrl(targetID).toUtf8()),
                                 5000);
    }

    // A PDF's reading position survives its pane going away, by selecting
    // another note or by quitting.
    void pdfReadingPositionSurvivesThePaneGoingAway()
    {
        RecordingUserInteraction interaction;
        QTemporaryDir incoming;
        const QString source = incoming.filePath(QStringLiteral("Twelve.pdf"));
        QVERIFY(PdfFixtures::writePdf(source, 12));
        Workspace w(QStringLiteral("Rich Text"));
        QVERIFY(w.newNote());
        const QUuid textNoteID = w.appState->selectedNote()->id;
        const Result<NoteRecord> pdf = w.appState->importPDFFileIntoCurrentProject(source, std::nullopt);
        QVERIFY(pdf);
        const QString assetID = *pdf->embeddedFileAssetID;
        const auto storedPage = [&w, &assetID]() -> qint64 {
            const auto sidecar = PDFAssetStore::loadSidecar(assetID, w.project.rootURL);
            return sidecar ? sidecar->lastPageIndex : -1;
        };
        const auto pdfView = [&w]() -> QuillPDFEditorView * {
            auto *pane = w.root->workspace()->findChild<EditorPaneView *>();
            return pane ? qobject_cast<QuillPDFEditorView *>(pane->pdfView()) : nullptr;
        };

        w.appState->selectNote(pdf->id);
        QTRY_VERIFY(pdfView() && !pdfView()->isRestoringPDF());
        pdfView()->pageView()->goToPage(5);
        QTRY_COMPARE(storedPage(), qint64(5));

        w.appState->selectNote(textNoteID);
        QTRY_VERIFY(!pdfView());
        QCOMPARE(storedPage(), qint64(5));

        w.appState->selectNote(pdf->id);
        QTRY_VERIFY(pdfView() && !pdfView()->isRestoringPDF());
        QCOMPARE(pdfView()->pageView()->currentPageIndex(), 5);

        closeAllWindows();
        QCOMPARE(storedPage(), qint64(5));
    }

    // The Titles tab and the pane's title line show the same current title;
    // neither writes over one it has not shown. Return ends an edit and
    // stores no line break.
    void titleEditorsShowEachOthersTitles()
    {
        RecordingUserInteraction interaction;
        Workspace w(QStringLiteral("Rich Text"));
        QVERIFY(w.newNote());
        const QUuid noteID = w.appState->selectedNote()->id;
        w.item({QStringLiteral("View"), QStringLiteral("Icons and Titles…")})->trigger();
        IconsAndTitlesView *icons = nullptr;
        QTRY_VERIFY((icons = [] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *view = top->findChild<IconsAndTitlesView *>(); view && top->isVisible())
                    return view;
            }
            return static_cast<IconsAndTitlesView *>(nullptr);
        }()));
        icons->setTab(IconsTitlesTab::titles);
        BinderTitleEditorTextView *tab = icons->titlesPane()->editor()->textView();
        BinderTitleEditorTextView *line = w.pane->titleOnBlackCanvas()->editor()->textView();
        const auto storedTitle = [&w, noteID] {
            for (const NoteRecord &note : w.appState->notes()) {
                if (note.id == noteID)
                    return note.title;
            }
            return QString();
        };

        // Typed in the pane's title line: the tab shows it, and typing there goes on from it.
        line->setFocus();
        QTest::keyClicks(line, QStringLiteral("Chapter"));
        QCOMPARE(storedTitle(), QStringLiteral("Chapter"));
        QCOMPARE(tab->toPlainText(), QStringLiteral("Chapter"));
        tab->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tab->window()));
        tab->setFocus();
        QTRY_VERIFY(tab->hasFocus());
        tab->moveCursor(QTextCursor::End);
        QTest::keyClicks(tab, QStringLiteral(" One"));
        QTest::keyClick(tab, Qt::Key_Return);
        QCOMPARE(storedTitle(), QStringLiteral("Chapter One"));
        QVERIFY(!tab->hasFocus());
        // The line shows the tab's rename at once.
        QCOMPARE(line->toPlainText(), QStringLiteral("Chapter One"));

        // Return in the title line ends the edit there too; a pasted break is a space.
        line->setFocus();
        line->moveCursor(QTextCursor::End);
        QTest::keyClick(line, Qt::Key_Return);
        QGuiApplication::clipboard()->setText(QStringLiteral("\nand\r\nTwo"));
        line->moveCursor(QTextCursor::End);
        line->paste();
        QCOMPARE(storedTitle(), QStringLiteral("Chapter Oneand Two"));
        QCOMPARE(tab->toPlainText(), QStringLiteral("Chapter Oneand Two"));
    }

    // A page's links come in without a colour of their own. Under the dark
    // theme, a note imported from HTML, shown and saved
    // again without an edit stores what the import stored, with no theme
    // colour in it; a colour the page gave a link stays, and the editor's
    // copy carries the same.
    void importedLinksTakeNoThemeColour()
    {
        Workspace w(QStringLiteral("Rich Text"));
        QuillsteadTextView *text = w.newNoteInDarkTheme();
        QVERIFY(text);
        QTRY_COMPARE(QGuiApplication::palette().color(QPalette::Link), QColor(0x00, 0xD4, 0xFF));
        const QString themeRtf = QStringLiteral("\\red0\\green212\\blue255");
        const QString pageRtf = QStringLiteral("\\red170\\green34\\blue0");
        const Result<NoteRecord> imported =
            w.importFile(QStringLiteral("Links.html"),
                         "<p>See <a href='https://example.org'>the site</a> and "
                         "<a href='https://example.net' style='color:#AA2200'>the red one</a>.</p>");
        QVERIFY2(imported, qPrintable(imported.errorMessage()));
        const QUuid id = imported->id;
        const NoteRecord stored = *w.appState->findNote(id);
        QVERIFY(stored.bodyRTF && stored.richContentPayload);
        QVERIFY(!QString::fromLatin1(*stored.bodyRTF).contains(themeRtf));
        QVERIFY(QString::fromLatin1(*stored.bodyRTF).contains(pageRtf));

        w.appState->selectNote(id);
        QTRY_VERIFY(text->editorNoteID() == id && text->toPlainText().contains(QStringLiteral("the red one")));
        w.item({QStringLiteral("File"), QStringLiteral("Save")})->trigger();
        const NoteRecord saved = *w.appState->findNote(id);
        QCOMPARE(saved.bodyRTF, stored.bodyRTF);
        QCOMPARE(saved.richContentPayload, stored.richContentPayload);

        text->setFocus();
        text->selectAll();
        w.item({QStringLiteral("Edit"), QStringLiteral("Copy")})->trigger();
        const QString copied = QString::fromLatin1(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf")));
        QVERIFY2(copied.contains(QStringLiteral("the site")) && copied.contains(pageRtf), qPrintable(copied));
        QVERIFY2(!copied.contains(themeRtf), qPrintable(copied));
    }

    // In the dark theme, RTF with a page break pasted and imported, Insert
    // Page Break and a new table store none of the theme's colours, and the
    // note shown again and saved without an edit stores the same bytes.
    void insertionsStoreNoThemeColour()
    {
        Workspace w(QStringLiteral("Rich Text"));
        QuillsteadTextView *text = w.newNoteInDarkTheme();
        QVERIFY(text);
        QTRY_VERIFY(QGuiApplication::palette().color(QPalette::Window).lightness() < 128);
        QSet<QRgb> theme;
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            theme.insert(QGuiApplication::palette().color(QPalette::ColorRole(role)).rgb());
        // The theme's colours found in the stored RTF's colour table and in the payload's formats.
        const auto themeColoursIn = [&theme](const NoteRecord &note) {
            QStringList found;
            static const QRegularExpression entry(QStringLiteral("\\\\red(\\d+)\\\\green(\\d+)\\\\blue(\\d+)"));
            for (const QRegularExpressionMatch &match : entry.globalMatch(QString::fromLatin1(note.bodyRTF.value_or(""))))
                if (theme.contains(qRgb(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())))
                    found << match.captured();
            const std::unique_ptr<QTextDocument> stored = AttachmentManager::attributedString(note.richContentPayload);
            for (const QTextFormat &format : stored ? stored->allFormats() : QList<QTextFormat>()) {
                for (const QVariant &value : format.properties()) {
                    const QColor color = value.typeId() == QMetaType::QBrush ? value.value<QBrush>().color()
                                       : value.typeId() == QMetaType::QColor ? value.value<QColor>()
                                                                             : QColor();
                    if (color.isValid() && theme.contains(color.rgb()))
                        found << color.name();
                }
            }
            return found;
        };
        const QUuid id = *text->editorNoteID();
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("text/rtf"), "{\\rtf1\\ansi One\\page Two\\par}");
        mime->setText(QStringLiteral("One Two"));
        QGuiApplication::clipboard()->setMimeData(mime);
        w.item({QStringLiteral("Edit"), QStringLiteral("Paste")})->trigger();
        w.item({QStringLiteral("Format"), QStringLiteral("Insert Page Break")})->trigger();
        NotificationCenter::defaultCenter().post(AppCommandEvents::insertTable, nullptr,
                                                 {{AppCommandEvents::UserInfoKey::tableRows, 2},
                                                  {AppCommandEvents::UserInfoKey::tableCols, 2}});
        w.item({QStringLiteral("File"), QStringLiteral("Save")})->trigger();
        const NoteRecord saved = *w.appState->findNote(id);
        QCOMPARE(saved.bodyRTF.value_or("").count("\\page"), 2);
        QVERIFY(saved.bodyRTF->contains("\\trowd"));
        QCOMPARE(themeColoursIn(saved), QStringList());

        QVERIFY(w.newNote());
        w.appState->selectNote(id);
        text = w.pane->editor()->textView();
        QTRY_VERIFY(text->editorNoteID() == id && text->toPlainText().contains(QStringLiteral("Two")));
        w.item({QStringLiteral("File"), QStringLiteral("Save")})->trigger();
        const NoteRecord again = *w.appState->findNote(id);
        QCOMPARE(again.bodyRTF, saved.bodyRTF);
        QCOMPARE(again.richContentPayload, saved.richContentPayload);

        const Result<NoteRecord> imported = w.importFile(QStringLiteral("Pages.rtf"), "{\\rtf1\\ansi One\\page Two\\par}");
        QVERIFY2(imported, qPrintable(imported.errorMessage()));
        QVERIFY(imported->bodyRTF && imported->bodyRTF->contains("\\page"));
        QCOMPARE(themeColoursIn(*imported), QStringList());
    }

    // An imported RTF note shown, its editor switched from Rich Text to
    // Plain Text or Markdown through the status bar and one key typed (or a
    // paste, or a Replace All): the
    // stored note loses its formatting, but its history keeps the note as it
    // was, under a name that says why, and restoring that through the
    // Version History card brings the formatting back to the store, and to
    // the editor once it is in Rich Text again.
    // Where the history cannot be written (a file in place of its folder,
    // which stops root too, or a folder that is a link), nothing is dropped:
    // the user is asked, through the real dialogs, each alert alone and
    // answered by keys, and Keep Formatting switches the editor to Rich
    // Text with the note as it was.
    void formattingDroppedByAPlainEditIsRestored_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("historyFolder");
        const QString writable = QStringLiteral("writable");
        QTest::newRow("plain text") << QStringLiteral("Plain Text") << QStringLiteral("key") << QStringLiteral("Before Plain Text") << writable;
        QTest::newRow("markdown") << QStringLiteral("Markdown") << QStringLiteral("key") << QStringLiteral("Before Markdown") << writable;
        QTest::newRow("plain text, paste") << QStringLiteral("Plain Text") << QStringLiteral("paste") << QStringLiteral("Before Plain Text") << writable;
        QTest::newRow("markdown, replace all") << QStringLiteral("Markdown") << QStringLiteral("replace") << QStringLiteral("Before Markdown") << writable;
        QTest::newRow("plain text, history folder a file") << QStringLiteral("Plain Text") << QStringLiteral("key")
                                                           << QString() << QStringLiteral("file");
        QTest::newRow("markdown, history folder a file") << QStringLiteral("Markdown") << QStringLiteral("key")
                                                         << QString() << QStringLiteral("file");
        QTest::newRow("plain text, history folder a link") << QStringLiteral("Plain Text") << QStringLiteral("paste")
                                                           << QString() << QStringLiteral("link");
    }
    void formattingDroppedByAPlainEditIsRestored()
    {
        QFETCH(QString, mode);
        QFETCH(QString, edit);
        QFETCH(QString, label);
        QFETCH(QString, historyFolder);
        const bool historyWritable = historyFolder == QStringLiteral("writable");
        Workspace w(QStringLiteral("Rich Text"));
        UserDefaults::standard().setDouble(QStringLiteral("settings.general.autoSaveSeconds"), 0.3);
        QuillsteadTextView *text = w.newNote();
        QVERIFY(text);
        const Result<NoteRecord> imported =
            w.importFile(QStringLiteral("Styled.rtf"), "{\\rtf1\\ansi Plain {\\b Bold} words\\par}");
        QVERIFY2(imported, qPrintable(imported.errorMessage()));
        QVERIFY(imported->bodyRTF && imported->richContentPayload);
        const QUuid id = imported->id;
        w.appState->selectNote(id);
        QTRY_VERIFY(text->editorNoteID() == id && text->toPlainText().startsWith(QStringLiteral("Plain Bold")));
        const auto boldAt = [text](int position) {
            QTextCursor cursor(text->document());
            cursor.setPosition(position + 1);
            return cursor.charFormat().fontWeight() >= QFont::Bold;
        };
        QVERIFY(boldAt(6));

        const auto chooseMode = [&w](const QString &chosen) {
            for (QAction *action : w.pane->noteSurface()->statusBar()->modeButton()->menu()->actions()) {
                if (action->text() == chosen)
                    action->trigger();
            }
        };
        // The answers to what the user is asked: each alert's title as it
        // held the keyboard, answered with Return, Keep Formatting with Escape.
        QStringList asked;
        DialogUserInteraction dialogs;
        QTimer answering;
        QTemporaryDir outside;
        if (!historyWritable) {
            const QString folder = *NoteVersionHistoryStore::historyDirectoryURL(w.project.rootURL);
            QVERIFY(QDir(folder).removeRecursively());
            if (historyFolder == QStringLiteral("file")) {
                QFile inPlace(folder);
                QVERIFY(inPlace.open(QIODevice::WriteOnly) && inPlace.write("not a folder") > 0);
            } else {
                QVERIFY(QFile::link(outside.path(), folder));
            }
            dialogs.setFallbackParent(w.window);
            UserInteraction::setCurrent(&dialogs);
            answering.setInterval(10);
            QObject::connect(&answering, &QTimer::timeout, [&asked] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QWidget *focused = QApplication::focusWidget();
                if (!box || !box->isActiveWindow() || !focused || focused->window() != box
                    || !qobject_cast<QAbstractButton *>(focused))
                    return;
                asked.append(box->text());
                QTest::keyClick(focused, box->text().startsWith(QStringLiteral("Remove Formatting")) ? Qt::Key_Escape
                                                                                                   : Qt::Key_Return);
            });
            answering.start();
        }
        const auto useDialogs = qScopeGuard([] { UserInteraction::setCurrent(nullptr); });

        chooseMode(mode);
        QTRY_VERIFY(!boldAt(6));
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        if (edit == QStringLiteral("paste")) {
            QGuiApplication::clipboard()->setText(QStringLiteral("!"));
            w.item({QStringLiteral("Edit"), QStringLiteral("Paste")})->trigger();
        } else if (edit == QStringLiteral("replace")) {
            NotificationCenter::defaultCenter().post(AppCommandEvents::toggleDocumentFind);
            EditorFindStrip *strip = w.pane->noteSurface()->findStrip();
            strip->setState(QStringLiteral("words"), QStringLiteral("words!"), true);
            QTest::mouseClick(strip->replaceAllButton(), Qt::LeftButton);
        } else {
            QTest::keyClick(text, Qt::Key_Exclam, Qt::ShiftModifier, '!');
        }
        if (!historyWritable) {
            const QString question = QStringLiteral("Remove Formatting from “Styled”?");
            QTRY_VERIFY(asked.contains(question));
            // A folder that is a link was refused before any write, and said so.
            const QStringList expected = historyFolder == QStringLiteral("link")
                ? QStringList{QStringLiteral("Not Saved"), question} : QStringList{question};
            QCOMPARE(asked, expected);
            QTRY_COMPARE(UserDefaults::standard().stringValue(QStringLiteral("settings.editor.mode")),
                         QStringLiteral("Rich Text"));
            QTRY_VERIFY(boldAt(6));
            QCOMPARE(text->toPlainText(), imported->body);
            QTRY_VERIFY(text->hasFocus());
            w.item({QStringLiteral("File"), QStringLiteral("Save")})->trigger();
            const NoteRecord kept = *w.appState->findNote(id);
            QCOMPARE(kept.body, imported->body);
            QCOMPARE(kept.bodyRTF, imported->bodyRTF);
            QCOMPARE(kept.richContentPayload, imported->richContentPayload);
            QCOMPARE(asked, expected);
            return;
        }
        QTRY_VERIFY(w.appState->findNote(id)->body.trimmed().endsWith(QLatin1Char('!')));
        QCOMPARE(w.appState->findNote(id)->bodyRTF, std::nullopt);
        QCOMPARE(w.appState->findNote(id)->richContentPayload, std::nullopt);

        NoteVersionHistoryStore::waitForPendingAppends();
        const QList<NoteVersionSnapshot> history = NoteVersionHistoryStore::snapshots(id, w.project.rootURL);
        const auto kept = std::find_if(history.cbegin(), history.cend(),
                                       [&label](const NoteVersionSnapshot &snapshot) { return snapshot.label == label; });
        QVERIFY(kept != history.cend());
        QCOMPARE(std::count_if(history.cbegin(), history.cend(),
                               [](const NoteVersionSnapshot &snapshot) { return snapshot.label.has_value(); }),
                 1);
        QCOMPARE(kept->bodyPlain, imported->body);
        QCOMPARE(kept->bodyRTFBase64, QString::fromLatin1(imported->bodyRTF->toBase64()));
        QCOMPARE(kept->richContentPayloadBase64, QString::fromLatin1(imported->richContentPayload->toBase64()));

        const auto named = [&w](const QString &name) {
            for (QWidget *widget : w.window->findChildren<QWidget *>()) {
                if (widget->accessibleName() == name && widget->isVisible())
                    return qobject_cast<QAbstractButton *>(widget);
            }
            return static_cast<QAbstractButton *>(nullptr);
        };
        QTRY_VERIFY(named(QStringLiteral("Document")));
        QTest::mouseClick(named(QStringLiteral("Document")), Qt::LeftButton);
        QTRY_VERIFY(named(QStringLiteral("Browse")) && named(QStringLiteral("Browse"))->isEnabled());
        auto *card = w.window->findChild<InspectorVersionHistorySection *>();
        QTest::mouseClick(named(QStringLiteral("Browse")), Qt::LeftButton);
        QTRY_VERIFY(card->timeline() && card->timeline()->isVisible());
        QTRY_COMPARE(card->timeline()->list()->count(), history.size());
        card->timeline()->select(kept->id);
        QVERIFY(card->timeline()->restoreButton()->isEnabled());
        if (edit == QStringLiteral("key"))
            QVERIFY(QFile::exists(renderToPng(card->timeline(), QStringLiteral("history-kept-") + mode.toLower().remove(' '))));
        QTest::mouseClick(card->timeline()->restoreButton(), Qt::LeftButton);

        const NoteRecord restored = *w.appState->findNote(id);
        QCOMPARE(restored.body, imported->body);
        QCOMPARE(restored.bodyRTF, imported->bodyRTF);
        QCOMPARE(restored.richContentPayload, imported->richContentPayload);
        // The editor, still in plain text, shows the restored text; in rich text its formatting.
        QTRY_COMPARE(text->toPlainText(), imported->body);
        chooseMode(QStringLiteral("Rich Text"));
        QTRY_VERIFY(boldAt(6));
        QCOMPARE(text->toPlainText(), imported->body);
    }

    // Quit right after the first Plain Text key, the history folder a file:
    // the quit asks before the formatting goes, through the real dialog, and
    // then ends the run; the key is kept (Remove Formatting) or the note
    // stays as it was (Keep Formatting), never dropped without a word.
    void quitRightAfterTheFirstPlainKeyAsks_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("remove formatting") << true;
        QTest::newRow("keep formatting") << false;
    }
    void quitRightAfterTheFirstPlainKeyAsks()
    {
        QFETCH(bool, remove);
        Workspace w(QStringLiteral("Rich Text"));
        QuillsteadTextView *text = w.newNote();
        QVERIFY(text);
        const Result<NoteRecord> imported =
            w.importFile(QStringLiteral("Styled.rtf"), "{\\rtf1\\ansi Plain {\\b Bold} words\\par}");
        QVERIFY2(imported, qPrintable(imported.errorMessage()));
        const QUuid id = imported->id;
        w.appState->selectNote(id);
        QTRY_VERIFY(text->editorNoteID() == id && text->toPlainText().startsWith(QStringLiteral("Plain Bold")));
        // Once nothing queued before can make the folder again.
        NoteVersionHistoryStore::waitForPendingAppends();
        const QString folder = *NoteVersionHistoryStore::historyDirectoryURL(w.project.rootURL);
        QVERIFY(QDir(folder).removeRecursively());
        QFile inPlace(folder);
        QVERIFY(inPlace.open(QIODevice::WriteOnly) && inPlace.write("not a folder") > 0);
        inPlace.close();
        for (QAction *action : w.pane->noteSurface()->statusBar()->modeButton()->menu()->actions()) {
            if (action->text() == QStringLiteral("Plain Text"))
                action->trigger();
        }
        QTRY_COMPARE(UserDefaults::standard().stringValue(QStringLiteral("settings.editor.mode")), QStringLiteral("Plain Text"));

        DialogUserInteraction dialogs;
        dialogs.setFallbackParent(w.window);
        UserInteraction::setCurrent(&dialogs);
        const auto useDialogs = qScopeGuard([] { UserInteraction::setCurrent(nullptr); });
        QStringList asked;
        QTimer answering;
        answering.setInterval(10);
        QObject::connect(&answering, &QTimer::timeout, [&asked, remove] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isActiveWindow())
                return;
            asked.append(box->text());
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == (remove ? QStringLiteral("Remove Formatting") : QStringLiteral("Keep Formatting")))
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        answering.start();
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_Exclam, Qt::ShiftModifier, '!');
        w.app->commands().command(QStringLiteral("quit"))->perform();
        answering.stop();
        QCOMPARE(asked, QStringList{QStringLiteral("Remove Formatting from “Styled”?")});
        QVERIFY(!w.window || !w.window->isVisible());
        const NotebookSnapshot stored =
            PersistenceController::loadReadOnly(ProjectLibraryController::projectDataDirectoryURL(w.project.rootURL));
        const auto note = std::find_if(stored.notes.cbegin(), stored.notes.cend(), [&id](const NoteRecord &n) { return n.id == id; });
        QVERIFY(note != stored.notes.cend());
        if (remove) {
            QVERIFY2(note->body.contains(QLatin1Char('!')) && note->body.contains(QStringLiteral("Plain Bold words")),
                     qPrintable(note->body));
            QCOMPARE(note->bodyRTF, std::nullopt);
        } else {
            QCOMPARE(note->body, imported->body);
            QCOMPARE(note->bodyRTF, imported->bodyRTF);
            QCOMPARE(note->richContentPayload, imported->richContentPayload);
        }
        ApplicationTermination::shared().abandon();
    }

    // RTF holding 12,000 bookmarks (more than an earlier version kept) and
    // one place with two names, pasted into a rich note: every bookmark is
    // stored, written back to the RTF, and after the note is shown again a
    // link to one leads the caret there.
    void pastedBookmarksStayLinkTargets()
    {
        Workspace w(QStringLiteral("Rich Text"));
        QuillsteadTextView *text = w.newNote();
        QVERIFY(text);
        const QUuid id = *text->editorNoteID();
        QByteArray rtf = "{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK \\\\l \"b12000\"}{\\fldrslt to the last}} and "
                         "{\\field{\\*\\fldinst HYPERLINK \\\\l \"twinB\"}{\\fldrslt the twins}}\\par\n";
        for (int i = 1; i <= 12000; ++i) {
            rtf += "{\\*\\bkmkstart b" + QByteArray::number(i) + "}{\\*\\bkmkend b" + QByteArray::number(i) + "}w"
                 + QByteArray::number(i) + ' ';
            if (i % 10 == 0)
                rtf += "\\par\n";
        }
        rtf += "{\\*\\bkmkstart twinA}{\\*\\bkmkstart twinB}Twins\\par}";
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("text/rtf"), rtf);
        mime->setText(QStringLiteral("to the last and the twins"));
        QGuiApplication::clipboard()->setMimeData(mime);
        w.item({QStringLiteral("Edit"), QStringLiteral("Paste")})->trigger();
        // Long RTF is read beside the main thread.
        QTRY_VERIFY(text->toPlainText().contains(QStringLiteral("Twins")));
        w.item({QStringLiteral("File"), QStringLiteral("Save")})->trigger();

        const QByteArray stored = w.appState->findNote(id)->bodyRTF.value_or(QByteArray());
        QCOMPARE(stored.count("{\\*\\bkmkstart "), 12002);
        for (const QByteArray name : {"b1}", "b12000}", "twinA}", "twinB}"})
            QVERIFY2(stored.contains("{\\*\\bkmkstart " + name), name.constData());
        QVERIFY(stored.contains("HYPERLINK \\\\l \"b12000\""));

        // Shown again from the store.
        QVERIFY(w.newNote());
        w.appState->selectNote(id);
        text = w.pane->editor()->textView();
        QTRY_VERIFY(text->editorNoteID() == id && text->toPlainText().contains(QStringLiteral("Twins")));
        const auto follow = [text](const QString &link, const QString &place) {
            const QTextCursor at = text->document()->find(link);
            text->verticalScrollBar()->setValue(0);
            QTextCursor inside(text->document());
            inside.setPosition(at.selectionStart() + 2);
            // Where the text is drawn: the pane shows it magnified.
            const QRectF inText = QRectF(text->cursorRect(inside)).translated(text->documentPoint(QPointF()));
            QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->viewportRect(inText).center().toPoint());
            return text->textCursor().position()
                == text->document()->find(place, 0, QTextDocument::FindCaseSensitively).selectionStart();
        };
        QVERIFY(follow(QStringLiteral("to the last"), QStringLiteral("w12000")));
        QVERIFY(follow(QStringLiteral("the twins"), QStringLiteral("Twins")));
    }

    // Settings show the footer switch on and the header's title switch on
    // while those keys were never written; the export follows what is shown.
    void exportFollowsTheSwitchesSettingsShow()
    {
        RecordingUserInteraction interaction;
        QTemporaryDir out;
        Workspace w(QStringLiteral("Rich Text"));
        QuillsteadTextView *text = w.newNote();
        QVERIFY(text);
        QTest::keyClicks(text, QStringLiteral("Plan for the week"));
        w.appState->updateNoteBinderTitle(w.appState->selectedNote()->id, QStringLiteral("Weekly"), std::nullopt);
        // The user turns the header on and types a footer text.
        UserDefaults::standard().setBool(QStringLiteral("settings.editor.headerEnabled"), true);
        UserDefaults::standard().setString(QStringLiteral("settings.editor.footerText"), QStringLiteral("Private copy"));
        interaction.saveAnswer = out.filePath(QStringLiteral("note.pdf"));
        w.item({QStringLiteral("File"), QStringLiteral("Export as PDF…")})->trigger();
        // Written beside the main thread.
        QTRY_VERIFY(QFileInfo::exists(*interaction.saveAnswer));
        QTRY_COMPARE(NoteOutputJob::working(), 0);

        QFile file(*interaction.saveAnswer);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(file.readAll());
        QVERIFY(pdf && pdf->numPages() == 1);
        const QString shown = std::unique_ptr<Poppler::Page>(pdf->page(0))->text(QRectF());
        QVERIFY2(shown.count(QStringLiteral("Weekly")) == 2, qPrintable(shown)); // the header and the title line
        QVERIFY2(shown.contains(QStringLiteral("Private copy")), qPrintable(shown));
        // Typed a moment before, not yet autosaved: the page holds what the editor shows.
        QVERIFY2(shown.contains(QStringLiteral("Plan for the week")), qPrintable(shown));
    }
};

QUILLSTEAD_TEST_MAIN(EditsKeptEndToEndTest)
#include "tst_EditsKeptEndToEnd.moc"
