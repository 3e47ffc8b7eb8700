/*
 * Checks how chart commands posted through the notification centre reach rich text editors and
 * change their documents. Before a test runs, two editors holding the same text are put in one
 * window, the first is given focus, and the modal chart panel is replaced by a runner that records
 * the kind it was asked for and returns a prepared answer. A test then posts a command and reads
 * the result back from the document, the selection and the undo stack. Charts are looked up by
 * position in the text, so the helpers and the expected numbers depend on the fixture text and on
 * each inserted chart bringing a line break with it.
 */
#include "support/EditorWindowFixture.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "Models/Editor/EditorMode.h"
#include "Models/Records/QXChartAttachment.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Utilities/Formatting/TextFormatProperties.h"
#include "Utilities/Formatting/TextRuns.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/TextView/EditorTextBridge.h"
#include "Views/Editor/Objects/QXChartEditorPanel.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"

#include <QUndoStack>

#include <cmath>
#include <limits>

namespace Key = EditorFormatNotifications::UserInfoKey;

namespace {

// Reads the format of the one character at the position and casts the attachment it carries. The
// result is null both where there is no run and where the attachment is of another type, so
// callers that dereference it directly rely on a chart being there.
std::shared_ptr<QXChartAttachment> chartAt(const QTextEdit *view, int position)
{
    const QList<TextRuns::Run> runs = TextRuns::inRange(view->document(), position, position + 1);
    return runs.isEmpty() ? nullptr
                          : std::dynamic_pointer_cast<QXChartAttachment>(TextAttachment::fromFormat(runs.first().format));
}

// Scans the document one character at a time, so the positions come out in ascending order and can
// be compared with a literal list.
QList<int> chartPositions(const QTextEdit *view)
{
    QList<int> positions;
    // characterCount() includes the final paragraph separator that Qt adds to each document, so
    // the last real character is at count minus two.
    for (int i = 0; i < view->document()->characterCount() - 1; ++i) {
        if (chartAt(view, i))
            positions.append(i);
    }
    return positions;
}

} // namespace

class ChartCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // The order matters: the window must exist before makeEditor() adds to it, and the first
    // editor must exist before it can be shown with focus. Commands posted without a target depend
    // on that focus.
    void init()
    {
        TestEnvironment::instance().resetDefaults();
        m_interaction = std::make_unique<RecordingUserInteraction>();
        m_window = EditorWindowFixture::window(Qt::Horizontal);
        m_activeID = QUuid::createUuid();
        m_otherID = QUuid::createUuid();
        m_active = makeEditor(m_activeID);
        m_other = makeEditor(m_otherID);
        EditorWindowFixture::showFocused(*m_window, {1000, 500}, m_active->textView());
        QXChartEditorPanel::setModalRunner([this](QXChartKind kind, const std::optional<QXChartBlock> &existing, QWidget *) {
            // The kind is noted before the answer is looked at, so a cancelled panel is counted as
            // well.
            m_panelKinds.append(kind);
            // An empty result stands for Cancel. Opening on an existing chart is also cancelled,
            // so this runner answers insertions alone.
            if (!m_answer || existing)
                return std::optional<QXChartBlock>();
            QXChartBlock block = *m_answer;
            // The prepared block takes the requested kind, which lets a test trace the kind from
            // the posted user info through to the stored chart.
            block.kind = kind;
            return std::optional(block);
        });
    }

    // The runner captures this object, so it is taken out before anything else. The recorded kinds
    // and the answer are cleared because the same test object serves each test and data row, and a
    // leftover answer would turn a cancelled panel into an insertion.
    void cleanup()
    {
        QXChartEditorPanel::setModalRunner({});
        m_window.reset();
        m_interaction.reset();
        m_panelKinds.clear();
        m_answer.reset();
    }

    // A kind that cannot be used, whether an unknown name, a value of the wrong type or no value,
    // falls back to a bar chart instead of stopping the command.
    void insertChartOpensThePanelOnTheKind_data()
    {
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<QXChartKind>("kind");
        QTest::newRow("pie") << QVariantMap{{AppCommandEvents::UserInfoKey::chartKind, QStringLiteral("pie")}} << QXChartKind::pie;
        QTest::newRow("unknown name") << QVariantMap{{AppCommandEvents::UserInfoKey::chartKind, QStringLiteral("radar")}}
                                      << QXChartKind::bar;
        QTest::newRow("not a string") << QVariantMap{{AppCommandEvents::UserInfoKey::chartKind, 3}} << QXChartKind::bar;
        QTest::newRow("no user info") << QVariantMap{} << QXChartKind::bar;
    }

    void insertChartOpensThePanelOnTheKind()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(QXChartKind, kind);
        m_answer = QXChartBlock();
        QTextEdit *view = m_active->textView();
        QTextCursor cursor(view->document());
        // Positions 2 to 5 cover "pha" in "alpha". A real selection shows that inserting a chart
        // does not replace the selected text.
        cursor.setPosition(2);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);

        NotificationCenter::defaultCenter().post(AppCommandEvents::insertChart, nullptr, userInfo);
        QCOMPARE(m_panelKinds, QList<QXChartKind>{kind});
        // The chart and a line break go in before the selection; the chart is selected.
        QCOMPARE(chartPositions(view), QList<int>{2});
        QCOMPARE(chartAt(view, 2)->chartBlock().kind, kind);
        // The chart sits at 2 and the line break at 3, so "pha" has moved from 2 to 4 and the four
        // characters from 3 on are the break and the word.
        QCOMPARE(view->toPlainText().mid(3, 4), QStringLiteral("\npha"));
        QCOMPARE(view->textCursor().selectionStart(), 2);
        QCOMPARE(view->textCursor().selectionEnd(), 3);
        QCOMPARE(qobject_cast<QuillsteadTextView *>(view)->undoStack()->undoText(), QStringLiteral("Insert Chart"));
        QVERIFY(view->hasFocus());
        // The post named no target, so the second editor in the same window must stay without a
        // chart.
        QVERIFY(chartPositions(m_other->textView()).isEmpty());
    }

    // Covers the two ways in which a command leaves the text alone: the panel opens and is
    // cancelled, or the editor's mode rules charts out before a panel opens.
    void cancelledOrPlainEditorsInsertNothing()
    {
        QTextEdit *view = m_active->textView();
        const QString before = view->toPlainText();
        // No answer has been set yet, so the runner reports a cancelled panel here.
        NotificationCenter::defaultCenter().post(AppCommandEvents::insertChart, nullptr, {});
        QCOMPARE(m_panelKinds.size(), 1);
        QCOMPARE(view->toPlainText(), before);
        QCOMPARE(qobject_cast<QuillsteadTextView *>(view)->undoStack()->count(), 0);

        // Outside rich text: a beep, and no panel.
        m_answer = QXChartBlock();
        // The answer set just before would be inserted if a panel did open, so the checks below
        // cannot pass merely because the runner cancelled.
        RichTextViewRepresentable *markdown = makeEditor(QUuid::createUuid(), EditorModes::markdown);
        markdown->textView()->setFocus();
        // An untargeted post goes to the active text view, so the test waits until the focus
        // change has made the Markdown editor that view.
        QTRY_VERIFY(EditorTextBridge::isActiveDocumentTextView(markdown->textView()));
        NotificationCenter::defaultCenter().post(AppCommandEvents::insertChart, nullptr, {});
        // Exactly one beep also shows that the cancelled panel earlier did not beep.
        QCOMPARE(m_interaction->beeps, 1);
        // The count is still the one from the cancelled panel, so the refusal came before the
        // runner was called.
        QCOMPARE(m_panelKinds.size(), 1);
        NotificationCenter::defaultCenter().post(EditorFormatNotifications::updateSelectedChart, nullptr, {});
        QCOMPARE(m_interaction->beeps, 2);
        QVERIFY(chartPositions(markdown->textView()).isEmpty());
    }

    // The chart starts at 460 by 300 with the title "T", and each row gives what should remain
    // after the update. Sizes are clamped: a width of 1000 becomes 760 and a height of 10 becomes
    // 180. Infinities clamp to the nearer end, while NaN or text leaves that side as it was.
    void updateSelectedChart_data()
    {
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QString>("title");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("width alone") << QVariantMap{{Key::chartWidth, 1000.0}} << QSizeF(760, 300) << "T";
        QTest::newRow("small height") << QVariantMap{{Key::chartHeight, 10}} << QSizeF(460, 180) << "T";
        QTest::newRow("NaN width") << QVariantMap{{Key::chartWidth, nan}} << QSizeF(460, 300) << "T";
        // One unusable side must not discard the other: the width stays 460 while the height takes
        // the new 400.
        QTest::newRow("NaN width, height") << QVariantMap{{Key::chartWidth, nan}, {Key::chartHeight, 400.0}}
                                           << QSizeF(460, 400) << "T";
        QTest::newRow("infinite sides") << QVariantMap{{Key::chartWidth, inf}, {Key::chartHeight, -inf}}
                                        << QSizeF(760, 180) << "T";
        QTest::newRow("width as text is ignored") << QVariantMap{{Key::chartWidth, QStringLiteral("700")}}
                                                  << QSizeF(460, 300) << "T";
        QTest::newRow("title trimmed") << QVariantMap{{Key::chartTitle, QStringLiteral("  Sales  ")}} << QSizeF(460, 300)
                                       << "Sales";
    }

    void updateSelectedChart()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(QSizeF, size);
        QFETCH(QString, title);
        QuillsteadTextView *view = m_active->textView();
        QXChartBlock block;
        block.title = QStringLiteral("T");
        // Dating the chart a minute back makes the strict comparison of the change time below hold
        // even when insertion and update fall within the same clock tick.
        block.updatedAt = block.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60);
        view->insertChartAttachment(block);
        const QDateTime before = chartAt(view, 0)->chartBlock().updatedAt;
        // Inserting has already used the undo stack, so the update is measured from this count.
        const int steps = view->undoStack()->count();
        QTextCursor caret(view->document());
        // The caret touches the chart without selecting it. The command has to find the
        // neighbouring chart and, as checked below, leave it selected from 0 to 1.
        caret.setPosition(1); // just after the chart
        view->setTextCursor(caret);

        userInfo.insert(Key::targetNoteID, m_activeID);
        NotificationCenter::defaultCenter().post(EditorFormatNotifications::updateSelectedChart, nullptr, userInfo);
        const QXChartBlock after = chartAt(view, 0)->chartBlock();
        QCOMPARE(QSizeF(after.width, after.height), size);
        QCOMPARE(after.title, title);
        // This holds for each row, including those whose value is ignored: the post still renews
        // the change time and, as checked below, records one step.
        QVERIFY(after.updatedAt > before);
        QCOMPARE(after.id, block.id);
        QCOMPARE(view->textCursor().selectionStart(), 0);
        QCOMPARE(view->textCursor().selectionEnd(), 1);
        // The chart is held twice, as an attachment object and as JSON in the character format.
        // Both must carry the new width, or a reader of the format would see the old chart.
        const QVariant stamp = TextRuns::inRange(view->document(), 0, 1).first().format.property(TextFormatProperties::ChartBlockData);
        QCOMPARE(QXChartBlock::fromJsonData(stamp.toByteArray())->width, size.width());
        QCOMPARE(view->undoStack()->count(), steps + 1);
        QCOMPARE(view->undoStack()->undoText(), QStringLiteral("Edit Chart"));
    }

    // With the caret far from both charts, the chart ID alone decides which one changes. Colours
    // for the background and for a single point are sent in the same post.
    void updateFindsTheChartByIdAndChangesColours()
    {
        QuillsteadTextView *view = m_active->textView();
        QXChartBlock first;
        QXChartBlock second;
        second.kind = QXChartKind::pie;
        view->insertChartAttachment(first);
        view->insertChartAttachment(second); // goes before the first
        // The second insertion goes in front of the chart that the first left selected. The second
        // chart is therefore at 0, its line break at 1 and the first chart at 2.
        QCOMPARE(chartPositions(view), (QList<int>{0, 2}));
        QTextCursor caret(view->document());
        caret.movePosition(QTextCursor::End);
        view->setTextCursor(caret);

        const QUuid point = first.dataPoints[1].id;
        NotificationCenter::defaultCenter().post(
            EditorFormatNotifications::updateSelectedChart, nullptr,
            {{Key::chartID, first.id},
             {Key::chartBackgroundColor, QColor::fromRgbF(1, 1, 1, 0.5f)},
             {Key::chartPointID, point},
             {Key::chartPointColor, QColor(255, 0, 0)},
             {Key::chartCaption, QStringLiteral(" Note ")}});
        const QXChartBlock changed = chartAt(view, 2)->chartBlock();
        QCOMPARE(changed.id, first.id);
        QCOMPARE(changed.caption, QStringLiteral("Note"));
        // QColor keeps its components as 16-bit integers, so 0.5 does not survive exactly. The
        // expected value takes the same route through QColor so that it is rounded alike.
        QCOMPARE(changed.backgroundColor.alpha, double(QColor::fromRgbF(1, 1, 1, 0.5f).alphaF()));
        QCOMPARE(changed.dataPoints[1].color, (QXChartRGBAColor{1, 0, 0, 1}));
        // The neighbouring point must keep its colour. It is compared with the normalised block
        // because the default points need not carry a colour of their own.
        QCOMPARE(changed.dataPoints[0].color, first.normalized().dataPoints[0].color);
        // The update moved the selection from the end of the document to the chart it changed.
        QCOMPARE(view->textCursor().selectionStart(), 2);
        QCOMPARE(chartAt(view, 0)->chartBlock().caption, QString());

        // A post for another note is ignored even by the active editor.
        NotificationCenter::defaultCenter().post(EditorFormatNotifications::updateSelectedChart, nullptr,
                                                 {{Key::targetNoteID, m_otherID}, {Key::chartTitle, QStringLiteral("X")}});
        // That chart is still selected and would have taken the title "X" if the target ID had
        // been overlooked.
        QCOMPARE(chartAt(view, 2)->chartBlock().title, QString());
        QCOMPARE(chartAt(view, 0)->chartBlock().title, QString());
    }

private:
    RichTextViewRepresentable *makeEditor(const QUuid &noteID, const QString &mode = EditorModes::richText)
    {
        RichTextViewRepresentable::Inputs inputs;
        inputs.noteID = noteID;
        inputs.editorMode = mode;
        // The first paragraph fills positions 0 to 9 and its break is at 10. The positions used in
        // the tests are counted in this text.
        inputs.plainFallback = QStringLiteral("alpha beta\ngamma delta");
        return EditorWindowFixture::addEditor(*m_window, inputs);
    }

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<RecordingUserInteraction> m_interaction;
    RichTextViewRepresentable *m_active = nullptr;
    RichTextViewRepresentable *m_other = nullptr;
    QUuid m_activeID;
    QUuid m_otherID;
    // The kinds the panel was opened with in the current test, in order.
    QList<QXChartKind> m_panelKinds;
    // What the replaced panel returns; while it is empty the panel counts as cancelled.
    std::optional<QXChartBlock> m_answer;
};

QUILLSTEAD_TEST_MAIN(ChartCommandsTest)
#include "tst_ChartCommands.moc"
