/*
 * Drives the icons and titles view as a user would, by clicks, typed keys, drops and menus, and
 * then checks what the actions left behind. Each run starts from a project holding one folder and
 * one note, with a view built on that project's state. A test picks the target item through the
 * selection, acts on the view, and reads the result from the records, from the slot text in the
 * user defaults, or from the icon directory. Functions ending in _data supply the rows for the
 * test of the same name. The selection has to be set before an icon or title is applied, because
 * it decides which record receives the change.
 */
#include "support/RenderChecks.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include "State/AppStateOperationsFixture.h"

#include "Platform/Widgets/PopupAccessibility.h"
#include "Utilities/Text/EmojiPresentation.h"
#include "Utilities/RichText/QuillsteadRTF.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Views/Binder/Rows/BinderIconStorage.h"
#include "Views/Binder/TitleEditor/BinderTitleEditorTextView.h"
#include "Views/Binder/TitleEditor/BinderTitleRichTextEditor.h"
#include "Views/Window/IconsAndTitles/CharacterPalette.h"
#include "Views/Window/IconsAndTitles/CustomIconImport.h"
#include "Views/Window/IconsAndTitles/IconSlotLibrary.h"
#include "Views/Window/IconsAndTitles/IconsAndTitlesView.h"
#include "Views/Window/IconsAndTitles/RichTitlesPane.h"
#include "Views/Window/IconsAndTitles/SlotPreview.h"

#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

using IconKind = BinderIconValue::Kind;
using Slots = IconSlotLibrary::Slots;

namespace {

// Each slot's stored form, "" for an empty one.
QStringList storedForms(const Slots &slotList)
{
    // Order is kept and empty slots are not skipped, so index i of the result is slot i and a test
    // can compare positions directly.
    QStringList forms;
    for (const std::optional<BinderIconValue> &slot : slotList)
        forms.append(slot ? slot->storedValue() : QString());
    return forms;
}

// Lets a test name just the leading slots it cares about: two forms come back as those two
// followed by 22 empty strings. A list that is already full or longer is returned unchanged.
QStringList padded(QStringList forms)
{
    while (forms.size() < IconSlotLibrary::slotCount)
        forms.append(QString());
    return forms;
}

// Builds the stored text by hand, with no spaces, so it serves both as input and as the exact text
// expected back. The forms "text:A" and "" give [{"storedValue":"text:A"},{"storedValue":""}].
// Values are pasted in without escaping, so they must not contain a quote or a backslash.
QString slotJson(const QStringList &storedValues)
{
    // One JSON object per value, in slot order; the commas come from the join, so an empty list
    // yields "[]".
    QStringList elements;
    for (const QString &value : storedValues)
        elements.append(QStringLiteral("{\"storedValue\":\"%1\"}").arg(value));
    return QLatin1Char('[') + elements.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Computes the checksum that PNG puts at the end of each chunk, bit by bit and without a table,
// which is fast enough for the few bytes hashed here.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // Subtracting the low bit from zero gives a mask of all ones when the bit is set and zero
        // when it is clear, so the polynomial is mixed in just when a one is shifted out.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The pixel format is fixed so that the encoded picture does not depend on a default chosen
// elsewhere.
QByteArray pngBytes(const QSize &size, const QColor &color)
{
    return TestImages::encoded(size, color, "PNG", QImage::Format_ARGB32);
}

// A valid 1 × 1 PNG whose header claims `side` × `side` pixels.
QByteArray pngClaiming(quint32 side)
{
    // A PNG starts with 8 signature bytes, then the header chunk: length at 8, type at 12, width
    // at 16, height at 20, five more bytes, and the checksum at 29. Only the two sizes and the
    // checksum are overwritten, so the file stays tiny whatever it claims.
    QByteArray bytes = pngBytes(QSize(1, 1), Qt::red);
    for (int offset : {16, 20}) {
        // PNG numbers are stored with the highest byte first. For 50000, which is 0xC350, the four
        // bytes become 00 00 C3 50.
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = char((side >> (24 - 8 * i)) & 0xFF);
    }
    // The checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12. Without this step a reader could reject the file for a bad checksum, and the
    // claimed size would never be put to the test.
    const quint32 crc = crc32(bytes.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

QStringList iconFiles()
{
    // Reads the directory afresh on each call, so a listing taken before an import can be compared
    // with one taken after it.
    return QDir(BinderIconStorage::iconDirectory()).entryList(QDir::Files, QDir::Name);
}

// Makes a rich title of a single bold, red run. The document is local and just its RTF bytes leave
// the function, in the form the state's title updates accept.
QByteArray styledTitle(const QString &text)
{
    QTextDocument document;
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setForeground(QColor(200, 30, 30));
    QTextCursor(&document).insertText(text, format);
    return *QuillsteadRTF::data(document);
}

} // namespace

// Fixture and tests in one object. The seed records and the temporary directory live as long as
// the object, while the project, the dialogs and the view are rebuilt around each run.
class IconsAndTitlesViewTest final : public QObject {
    Q_OBJECT
private:
    // Has to be declared before the note, whose initializer reads this folder's id; members are
    // initialized in declaration order.
    FolderRecord m_folder = AppStateTest::folder(QStringLiteral("Drafts"));
    NoteRecord m_note = AppStateTest::note(QStringLiteral("Chapter"), m_folder.id);
    // Owns the state that the view works on through a plain pointer, so it must outlive the view.
    // Being declared earlier, it is also destroyed later if cleanup has not run.
    std::unique_ptr<AppStateTest::OpenedProject> m_opened;
    std::unique_ptr<RecordingUserInteraction> m_dialogs;
    std::unique_ptr<IconsAndTitlesView> m_view;
    // Shared by all runs of this object. Writing a name a second time truncates the earlier file,
    // so rows can reuse one file name.
    QTemporaryDir m_files;

    AppState &state() { return *m_opened->state; }
    // Looks the record up again on each call, so a check after an action sees the current values.
    // The seed members keep their initial content and are used for their ids. The lookup is
    // dereferenced directly, so the note must still exist.
    const NoteRecord &note() { return *AppStateTest::findNote(state(), m_note.id); }
    const FolderRecord &folder() { return *AppStateTest::findFolder(state(), m_folder.id); }
    // Returns a copy, so a value read before an action is not altered by it.
    QuillProjectRecord project() { return *state().currentProject(); }

    // Selects from the inside out: "note" sets note, folder and project, "folder" leaves out the
    // note, "project" leaves out both, and "nothing" clears all three. The note case keeps its
    // folder selected on purpose, since that is what shows which of the two wins.
    void select(const QString &target)
    {
        state().setSelectedNoteID(target == QLatin1String("note") ? std::optional<QUuid>(m_note.id) : std::nullopt);
        state().setSelectedFolderID(target == QLatin1String("note") || target == QLatin1String("folder")
                                        ? std::optional<QUuid>(m_folder.id)
                                        : std::nullopt);
        state().setSelectedProjectID(target == QLatin1String("nothing") ? std::nullopt
                                                                         : std::optional<QUuid>(project().id));
    }

    // A failed or short write aborts the whole run, because an import test fed a damaged file
    // would fail for the wrong reason. The file is closed when the function returns, so the caller
    // can hand the path straight to an importer.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Sends one key event per character, so each letter passes through the editor's own input
    // handling rather than being set as a whole. An empty text sends nothing and just moves the
    // focus.
    void typeIntoTitle(const QString &text)
    {
        BinderTitleEditorTextView *view = m_view->titlesPane()->editor()->textView();
        view->setFocus();
        QTest::keyClicks(view, text);
    }

private slots:
    // Runs before each test function and again for each data row, so no row sees the records or
    // slots changed by an earlier one.
    void init()
    {
        // As the app has it from the start: its buttons' accessible interfaces.
        PopupAccessibility::install();
        // The workspace is reset before the project is opened, and the view comes last because it
        // needs the opened state.
        AppStateTest::resetWorkspace();
        m_opened = AppStateTest::openProjectWith({m_folder}, {m_note}, QStringLiteral("Atlas"));
        m_dialogs = std::make_unique<RecordingUserInteraction>();
        m_view = std::make_unique<IconsAndTitlesView>(m_opened->state.get());
    }

    void cleanup()
    {
        // Tears down in the reverse order of init: the view goes first, since it still points into
        // the state that the last line destroys.
        m_view.reset();
        m_dialogs.reset();
        m_opened.reset();
    }

    // Rows for reading slot text. Valid entries fill slots by position, while a single malformed
    // element empties the entire list rather than just its own slot.
    void decodesSlotText_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("expected"); // leading slots; the rest are empty

        // After padding, an empty list stands for 24 empty slots, so it is the expectation for
        // each text that is refused.
        const QStringList none;
        QTest::newRow("empty array") << QStringLiteral("[]") << none;
        QTest::newRow("not JSON") << QStringLiteral("{oops") << none;
        QTest::newRow("top level an object") << QStringLiteral("{\"storedValue\":\"sf:star\"}") << none;
        // The first element is valid on its own, yet nothing is kept: the bad second element
        // discards it too. The two rows after this one show the same for a null value and a
        // missing key.
        QTest::newRow("element not an object") << QStringLiteral("[{\"storedValue\":\"sf:star\"},1]") << none;
        QTest::newRow("null value") << QStringLiteral("[{\"storedValue\":\"sf:star\"},{\"storedValue\":null}]") << none;
        QTest::newRow("missing key") << QStringLiteral("[{\"storedValue\":\"sf:star\"},{}]") << none;
        QTest::newRow("number value") << QStringLiteral("[{\"storedValue\":3}]") << none;
        QTest::newRow("unprefixed symbol")
            << slotJson({QStringLiteral("archivebox.fill")}) << QStringList{QStringLiteral("sf:archivebox.fill")};
        // Prefixes are matched by exact case, so "SF:" is not recognized and the whole text
        // becomes the name of a symbol, giving "sf:SF:star".
        QTest::newRow("prefix in another case")
            << slotJson({QStringLiteral("SF:star")}) << QStringList{QStringLiteral("sf:SF:star")};
        // An empty string is an empty slot, but a prefix with nothing after it is a filled slot
        // with an empty payload.
        QTest::newRow("empty emoji counts as filled")
            << slotJson({QString(), QStringLiteral("emoji:")}) << QStringList{QString(), QStringLiteral("emoji:")};
        QTest::newRow("extra member ignored")
            << QStringLiteral("[{\"storedValue\":\"text:Ab\",\"colour\":\"red\"}]") << QStringList{QStringLiteral("text:Ab")};
        QStringList thirty;
        for (int i = 0; i < 30; ++i)
            thirty.append(QStringLiteral("text:%1").arg(i));
        // Elements 0 to 23 survive and 24 to 29 are dropped, so too many entries is not an error
        // in itself.
        QTest::newRow("30 elements keep 24") << slotJson(thirty) << thirty.mid(0, 24);
        // Each element is 25 characters, so 40000 of them with commas and brackets come to
        // 1,040,001. The text is well formed, but unlike the 30 elements above it yields no slots
        // at all, so its sheer length is what gets it refused.
        QTest::newRow("megabytes of text") << slotJson(QStringList(40000, QStringLiteral("sf:star"))) << none;
    }

    void decodesSlotText()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, expected);
        const Slots slotList = IconSlotLibrary::decodeSlots(json);
        // Whatever the input, the decoded list has the full slot count, which is what allows other
        // code to index it without asking for its length.
        QCOMPARE(slotList.size(), IconSlotLibrary::slotCount);
        QCOMPARE(storedForms(slotList), padded(expected));
    }

    void writesTwentyFourCompactSlots()
    {
        // Checks the write side: an update reads the stored text, changes one slot and writes all
        // 24 back, so it also normalizes whatever it read.
        UserDefaults &defaults = UserDefaults::standard();
        const QString key = IconSlotLibrary::customIconsKey;
        // A data value under the key reads as absent; the update writes text.
        defaults.setData(key, QByteArray("[]"));
        QCOMPARE(IconSlotLibrary::storedSlots(key), Slots(24, std::nullopt));

        // Entry 0 has no prefix, so that the update of slot 5 can be seen to rewrite a slot it was
        // not asked to change.
        QStringList thirty;
        for (int i = 0; i < 30; ++i)
            thirty.append(i == 0 ? QStringLiteral("archivebox.fill") : QStringLiteral("text:%1").arg(i));
        defaults.setString(key, slotJson(thirty));
        IconSlotLibrary::updateSlot(key, 5, BinderIconValue{IconKind::emoji, QStringLiteral("😀")});
        QStringList expected = thirty.mid(0, 24);
        expected[0] = QStringLiteral("sf:archivebox.fill");
        expected[5] = QStringLiteral("emoji:😀");
        // Compares the raw text, not decoded slots, so spacing, key name and the number of
        // elements are all fixed. Entries 24 to 29 are gone, entry 0 has gained its "sf:" prefix,
        // and entry 5 is the emoji.
        QCOMPARE(*defaults.stringValue(key), slotJson(expected));

        // Unreadable text: the update keeps only the slot it writes.
        defaults.setString(key, QStringLiteral("not json"));
        IconSlotLibrary::updateSlot(key, 2, BinderIconValue{IconKind::text, QStringLiteral("Q")});
        QCOMPARE(storedForms(IconSlotLibrary::storedSlots(key)), padded({QString(), QString(), QStringLiteral("text:Q")}));
        // Clearing the last filled slot does not remove the key: 24 elements with empty values are
        // still written.
        IconSlotLibrary::updateSlot(key, 2, std::nullopt);
        QCOMPARE(*defaults.stringValue(key), slotJson(QStringList(24, QString())));
    }

    // With slots 0 and 1 filled the answer is 2. With all 24 filled there is no free slot and the
    // answer falls back to 0, so a caller always gets a usable index.
    void firstAvailableSlot_data()
    {
        QTest::addColumn<int>("filled"); // leading filled slots
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("two filled") << 2 << 2;
        QTest::newRow("all filled replaces the first") << 24 << 0;
    }

    void firstAvailableSlot()
    {
        QFETCH(int, filled);
        QFETCH(int, expected);
        Slots slotList(24, std::nullopt);
        for (int i = 0; i < filled; ++i)
            slotList[i] = BinderIconValue{IconKind::sfSymbol, QStringLiteral("star")};
        QCOMPARE(IconSlotLibrary::firstAvailableIndex(slotList), expected);
        // A list with no slots at all also gives 0, not an index past the end.
        QCOMPARE(IconSlotLibrary::firstAvailableIndex({}), 0);
    }

    // Rows pair a selection with an icon and the form that should reach the record. In the
    // "nothing" row the stored form is never compared, because no record is expected to change.
    void appliesToTheSelectedItem_data()
    {
        QTest::addColumn<QString>("selection"); // note (with its folder), folder, project, nothing
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("stored");

        QTest::newRow("note before its folder") << "note" << int(IconKind::emoji) << "😀" << "emoji:😀";
        QTest::newRow("folder") << "folder" << int(IconKind::text) << "Ab" << "text:Ab";
        QTest::newRow("project") << "project" << int(IconKind::sfSymbol) << "star" << "sf:star";
        QTest::newRow("nothing selected") << "nothing" << int(IconKind::sfSymbol) << "star" << "";
        QTest::newRow("missing image keeps its name") << "note" << int(IconKind::image) << "gone.png" << "image:gone.png";
        // A name that leads out of the icon directory is replaced by the photo symbol before it is
        // stored, whereas a plain name whose file is merely missing is kept. The next row covers
        // "..", which names a directory rather than a file inside it.
        QTest::newRow("image outside the folder") << "note" << int(IconKind::image) << "../../secret.png" << "sf:photo";
        QTest::newRow("image naming the folder") << "folder" << int(IconKind::image) << ".." << "sf:photo";
    }

    void appliesToTheSelectedItem()
    {
        QFETCH(QString, selection);
        QFETCH(int, kind);
        QFETCH(QString, payload);
        QFETCH(QString, stored);
        // The project's icon is taken beforehand because it need not be empty at the start; rows
        // that target something else expect this same value afterwards.
        const std::optional<QString> projectIconBefore = project().iconName;
        select(selection);

        m_view->applyIcon({IconKind(kind), payload});

        // Gives the stored form for the selected target and no icon for the others, so each row
        // also proves that the unselected records were left alone.
        const auto expectedOn = [&](const QString &target) {
            return selection == target ? std::optional<QString>(stored) : std::nullopt;
        };
        QCOMPARE(note().iconName, expectedOn(QStringLiteral("note")));
        QCOMPARE(folder().iconName, expectedOn(QStringLiteral("folder")));
        QCOMPARE(project().iconName,
                 selection == QLatin1String("project") ? std::optional<QString>(stored) : projectIconBefore);
        // Each record reached the disk.
        QCOMPARE(m_opened->noteOnDisk(m_note.id)->iconName, note().iconName);
        QCOMPARE(m_opened->folderOnDisk(m_folder.id)->iconName, folder().iconName);
    }

    // Runs the same five files through both ways in, the open panel and a drop, so the two paths
    // must accept and refuse alike.
    void importsCustomIcons_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<bool>("byDrop");

        const QByteArray png = pngBytes(QSize(40, 30), Qt::blue);
        QByteArray jpeg;
        {
            // The buffer sits in its own block so that it is closed and gone before the rows copy
            // the JPEG bytes.
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QImage(20, 20, QImage::Format_RGB32).save(&buffer, "JPEG");
        }
        for (const bool drop : {false, true}) {
            const char *way = drop ? "drop" : "panel";
            QTest::addRow("%s: png", way) << png << true << drop;
            QTest::addRow("%s: jpeg", way) << jpeg << true << drop;
            QTest::addRow("%s: not an image", way) << QByteArray("plain words, no picture") << false << drop;
            // Half of the file still begins with a proper signature, so looking at the first bytes
            // alone would let it through.
            QTest::addRow("%s: truncated png", way) << png.left(png.size() / 2) << false << drop;
            // At four bytes a pixel the claimed size would need 10,000,000,000 bytes, so the
            // import has to turn the file down instead of trying to decode it at that size.
            QTest::addRow("%s: claims 50000 x 50000", way) << pngClaiming(50000) << false << drop;
        }
    }

    void importsCustomIcons()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, imported);
        QFETCH(bool, byDrop);
        select(QStringLiteral("note"));
        // Gives the note a known icon first: a successful import replaces it as well as filling
        // the slot, and a failed one must leave it as it was.
        state().updateNoteIcon(m_note.id, QStringLiteral("sf:star"));
        const QString key = IconSlotLibrary::customIconsKey;
        // Slot 0 is filled beforehand to show that writing slot 3 keeps its neighbours, even one
        // whose image file does not exist.
        UserDefaults::standard().setString(key, slotJson({QStringLiteral("image:kept.png")}));
        const QStringList filesBefore = iconFiles();
        // The extension says nothing about the format, so the content has to decide whether this
        // is a picture.
        const QString path = writeFile(QStringLiteral("picture.bin"), bytes);

        if (byDrop) {
            // The spy is attached before the drop so that it cannot miss the signal.
            QSignalSpy finished(m_view.get(), &IconsAndTitlesView::dropImportFinished);
            QMimeData mime;
            // Two files are dropped, but the second is never written to disk. The later check for
            // exactly one added file shows that the first is the one imported.
            mime.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(m_files.filePath(QStringLiteral("second.png")))});
            QVERIFY(m_view->customGrid()->slotPreview(3)->acceptDrops());
            // Returns true for the damaged files as well: it reports that the drop was taken, not
            // that the import worked. The outcome is known once the finished signal arrives, which
            // must come after this call returns, because the wait below counts just what is
            // emitted while it runs.
            QVERIFY(m_view->importCustomIcon(&mime, 3));
            QVERIFY(finished.wait(10000));
        } else {
            // The answer has to be in place before the import asks for a file. Unlike the drop,
            // this path is checked straight after the call, with no wait.
            m_dialogs->openAnswer = {path};
            m_view->importCustomIcon(3);
            QCOMPARE(m_dialogs->openPanels.size(), 1);
            QVERIFY(m_dialogs->openPanels.constFirst().nameFilters.constFirst().contains(QStringLiteral("*.png")));
        }

        // Removes the names that were there before, leaving just the files this import created.
        QStringList added = iconFiles();
        added.removeIf([&filesBefore](const QString &name) { return filesBefore.contains(name); });
        const Slots slotList = IconSlotLibrary::storedSlots(key);
        QCOMPARE(slotList.value(0), (BinderIconValue{IconKind::image, QStringLiteral("kept.png")}));
        if (!imported) {
            QVERIFY(added.isEmpty());
            QCOMPARE(slotList.value(3), std::nullopt);
            QCOMPARE(note().iconName, QStringLiteral("sf:star"));
            return;
        }
        QCOMPARE(added.size(), 1);
        const QString name = added.constFirst();
        // The stored file gets a fresh upper-case UUID name and ends in .png for the JPEG rows
        // too, so neither the name nor the extension of the source carries over.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.png$"))
                    .match(name)
                    .hasMatch());
        QVERIFY(BinderIconStorage::loadImage(name).has_value());
        QCOMPARE(slotList.value(3), (BinderIconValue{IconKind::image, name}));
        QCOMPARE(note().iconName, QStringLiteral("image:") + name);

        // Deleting the slot leaves the file and the note's icon.
        m_view->slotMenu(IconSlotGrid::Library::custom, 3)->actions().constLast()->trigger();
        QCOMPARE(IconSlotLibrary::storedSlots(key).value(3), std::nullopt);
        QVERIFY(iconFiles().contains(name));
        QCOMPARE(note().iconName, QStringLiteral("image:") + name);
    }

    // Refusal is reported at once by the return value, for a web address and for bare image data
    // alike, and the slot stays empty. Nothing is waited for here because no import starts.
    void refusesDropsWithoutALocalFile()
    {
        QMimeData remote;
        remote.setUrls({QUrl(QStringLiteral("https://example.com/icon.png"))});
        QVERIFY(!m_view->importCustomIcon(&remote, 0));
        QMimeData imageOnly;
        imageOnly.setImageData(QImage(4, 4, QImage::Format_RGB32));
        QVERIFY(!m_view->importCustomIcon(&imageOnly, 0));
        QCOMPARE(IconSlotLibrary::storedSlots(IconSlotLibrary::customIconsKey).value(0), std::nullopt);
    }

    void slotPreviewsShowTheirIcons()
    {
        // Importing a file stores the picture and returns its name without touching a slot; the
        // slot text written next is what ties the two together.
        const std::optional<QString> good =
            CustomIconImport::importImageFile(writeFile(QStringLiteral("good.png"), pngBytes(QSize(30, 30), Qt::green)));
        QVERIFY(good);
        // The defaults change after the view was built, so the previews have to follow the stored
        // text rather than keep what they read at construction. Slot 0 has a real file, slot 1 a
        // missing one and slot 2 a path out of the directory.
        UserDefaults::standard().setString(IconSlotLibrary::customIconsKey,
                                           slotJson({QStringLiteral("image:") + *good, QStringLiteral("image:missing.png"),
                                                     QStringLiteral("image:../../etc/passwd")}));
        IconSlotGrid *grid = m_view->customGrid();
        QCOMPARE(grid->slotPreview(0)->accessibleName(), QStringLiteral("Custom icon"));
        QCOMPARE(grid->slotPreview(0)->toolTip(), QStringLiteral("Click to apply. Right-click to replace or delete."));
        QCOMPARE(grid->slotPreview(5)->accessibleName(), QStringLiteral("Import custom icon"));
        QCOMPARE(grid->slotPreview(5)->toolTip(), QStringLiteral("Import an image to this library slot"));
        QCOMPARE(m_view->favoriteGrid()->slotPreview(0)->accessibleName(), QStringLiteral("Add favorite icon"));
        QCOMPARE(m_view->favoriteGrid()->slotPreview(0)->toolTip(), QStringLiteral("Add an icon to this library slot"));

        // The loaded image is drawn; a missing or refused name draws the same "photo" fallback.
        const QImage loaded = grid->slotPreview(0)->grab().toImage();
        // Comparing the fallbacks with each other and with a real picture avoids relying on a
        // reference image, which would vary with platform and fonts.
        const QImage missing = grid->slotPreview(1)->grab().toImage();
        const QImage refused = grid->slotPreview(2)->grab().toImage();
        QVERIFY(loaded != missing);
        QCOMPARE(missing, refused);

        // Tapping a slot whose file is gone still applies its name.
        select(QStringLiteral("folder"));
        grid->slotPreview(1)->click();
        QCOMPARE(folder().iconName, QStringLiteral("image:missing.png"));
    }

    // The menu depends on the library and on whether the slot is filled. Filled slots list the
    // delete action last, which the import test relies on when it triggers the last action.
    void slotMenusOfferTheirActions_data()
    {
        QTest::addColumn<int>("library");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("favourite, empty") << int(IconSlotGrid::Library::favorites) << false << QStringList{"Add Icon…"};
        QTest::newRow("favourite, filled") << int(IconSlotGrid::Library::favorites) << true
                                           << QStringList{"Replace Icon…", "Delete Icon"};
        QTest::newRow("custom, empty") << int(IconSlotGrid::Library::custom) << false << QStringList{"Import Image…"};
        QTest::newRow("custom, filled") << int(IconSlotGrid::Library::custom) << true
                                        << QStringList{"Replace Image…", "Delete Custom Icon"};
    }

    void slotMenusOfferTheirActions()
    {
        QFETCH(int, library);
        QFETCH(bool, filled);
        QFETCH(QStringList, titles);
        const auto kind = IconSlotGrid::Library(library);
        const QString key = kind == IconSlotGrid::Library::favorites ? IconSlotLibrary::favoriteIconsKey
                                                                     : IconSlotLibrary::customIconsKey;
        if (filled)
            IconSlotLibrary::updateSlot(key, 7, BinderIconValue{IconKind::sfSymbol, QStringLiteral("star")});
        QStringList shown;
        // The caller owns the menu, and its actions are valid just as long as it lives, so the
        // titles are copied out while it is held.
        const std::unique_ptr<QMenu> menu = m_view->slotMenu(kind, 7);
        for (const QAction *action : menu->actions())
            shown.append(action->text());
        QCOMPARE(shown, titles);
    }

    // The rows fit one rule: the text is not empty and each code point has emoji presentation by
    // default. The heart fails because U+2764 is shown as text by default, and the family because
    // the joiner between its members is no emoji, although both look like emoji on screen.
    void emojiPresentationRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("emoji");
        QTest::newRow("grinning face") << QStringLiteral("\U0001F600") << true;
        QTest::newRow("two emoji") << QStringLiteral("\U0001F600\U0001F525") << true;
        QTest::newRow("flag of regional indicators") << QStringLiteral("\U0001F1EB\U0001F1F7") << true;
        QTest::newRow("heart with variation selector") << QStringLiteral("\u2764\uFE0F") << false;
        QTest::newRow("joined family") << QStringLiteral("\U0001F468\u200D\U0001F469") << false;
        QTest::newRow("letter") << QStringLiteral("A") << false;
        QTest::newRow("emoji and letter") << QStringLiteral("\U0001F600A") << false;
        // A single UTF-16 unit, unlike the faces above, which take two; the rule must work on code
        // points and not on one of the two sizes.
        QTest::newRow("watch in the BMP") << QStringLiteral("\u231A") << true;
        QTest::newRow("empty") << QString() << false;
    }

    void emojiPresentationRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, emoji);
        QCOMPARE(EmojiPresentation::isEmojiPresentationText(text), emoji);
    }

    void paletteOffersEmojiOnly()
    {
        // A palette entry that failed the rule would not count as emoji text, so the message names
        // the offending character.
        for (const QString &emoji : CharacterPalette::emojiCharacters())
            QVERIFY2(EmojiPresentation::isEmojiPresentationText(emoji), qPrintable(emoji));
    }

    // Walks one capture after another through the same view. A capture is armed with a target,
    // takes the first usable input, and then disarms itself.
    void capturesCharactersIntoSlotsAndItems()
    {
        select(QStringLiteral("note"));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));

        // An empty favourite slot arms the capture; a space is ignored, the letter kept.
        m_view->favoriteGrid()->slotPreview(4)->click();
        QCOMPARE(m_view->characterCaptureTarget(), IconsAndTitlesView::CharacterCaptureTarget::favoriteSlot(4));
        QVERIFY(m_view->characterPalette() && m_view->characterPalette()->isVisible());
        // Focus can arrive some time after the click, so it is polled; keys sent too early would
        // test nothing.
        QTRY_VERIFY(m_view->captureField()->hasFocus());
        QTest::keyClicks(m_view->captureField(), QStringLiteral(" "));
        QVERIFY(m_view->characterCaptureTarget().has_value());
        QTest::keyClicks(m_view->captureField(), QStringLiteral("Q"));
        QCOMPARE(IconSlotLibrary::storedSlots(IconSlotLibrary::favoriteIconsKey).value(4),
                 (BinderIconValue{IconKind::text, QStringLiteral("Q")}));
        // The note is selected all the while, but the letter went to the slot the capture was
        // armed for, not to the selected item.
        QCOMPARE(note().iconName, std::nullopt);
        QVERIFY(!m_view->characterCaptureTarget());
        QCOMPARE(m_view->captureField()->text(), QString());

        // Disarmed: more typing changes nothing.
        QTest::keyClicks(m_view->captureField(), QStringLiteral("Z"));
        QCOMPARE(IconSlotLibrary::storedSlots(IconSlotLibrary::favoriteIconsKey).value(4),
                 (BinderIconValue{IconKind::text, QStringLiteral("Q")}));

        // Character Viewer, then an emoji from the palette: the note takes it.
        m_view->characterViewerButton()->click();
        // Arming again starts from an empty field, so nothing of the "Z" typed while disarmed can
        // end up in the new icon.
        QCOMPARE(m_view->captureField()->text(), QString());
        // Emits the palette's signal directly, which tests what the view does with a choice
        // without depending on how the palette is operated. The result is read on the next line,
        // so it must be applied during the emit.
        emit m_view->characterPalette()->charactersChosen(QStringLiteral("\U0001F600"));
        QCOMPARE(note().iconName, QStringLiteral("emoji:\U0001F600"));

        // A pasted word while armed: a text icon with the whole word.
        m_view->beginCharacterCapture(IconsAndTitlesView::CharacterCaptureTarget::selectedItem());
        // Inserts all five letters in one change, as a paste does. Sent as single keys, the "D"
        // alone would have completed the capture.
        m_view->captureField()->insert(QStringLiteral("Draft"));
        QCOMPARE(note().iconName, QStringLiteral("text:Draft"));

        // The favourite slot now applies its icon with one click.
        select(QStringLiteral("folder"));
        // The same click armed a capture while the slot was empty; now that it holds "Q" it
        // applies the icon to the selected folder.
        m_view->favoriteGrid()->slotPreview(4)->click();
        QCOMPARE(folder().iconName, QStringLiteral("text:Q"));
    }

    // By keyboard alone: each slot grid is one Tab stop walked with the
    // arrows, a slot says which of the 24 it is and what it holds, Space on
    // an empty favourite opens the palette with the keyboard on its grid,
    // the arrows and Return pick an emoji into the slot and Escape gives the
    // keyboard back to the slot; a letter typed on the palette is picked as
    // it is; Shift+F10 opens a slot's menu; Return on an empty custom slot
    // asks for a picture.
    void everySlotAndCharacterByKeyboard()
    {
        select(QStringLiteral("note"));
        m_view->show();
        // Waits for activation, not just exposure, because the application reports a focus widget
        // just for the active window.
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        // Asks again at each use, so a key goes to whichever widget has the focus at that moment,
        // as it would from a real keyboard.
        const auto focus = [] { return QApplication::focusWidget(); };
        IconSlotGrid *favorites = m_view->favoriteGrid();
        m_view->characterViewerButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focus(), Qt::Key_Tab);
        QTRY_COMPARE(focus(), favorites->slotPreview(0));
        QCOMPARE(favorites->slotPreview(0)->accessibleDescription(), QStringLiteral("Slot 1 of 24"));
        // Left on the first slot stays there: the arrows do not wrap round.
        QTest::keyClick(focus(), Qt::Key_Left);
        QCOMPARE(focus(), favorites->slotPreview(0));
        QTest::keyClick(focus(), Qt::Key_Right);
        QTest::keyClick(focus(), Qt::Key_Down);
        // Right goes from 0 to 1 and Down adds a row of six, giving 7. Further on, Up from the
        // last slot, 23, gives 23 - 6 = 17.
        QCOMPARE(focus(), favorites->slotPreview(7));
        QTest::keyClick(focus(), Qt::Key_End);
        QCOMPARE(focus(), favorites->slotPreview(23));
        QTest::keyClick(focus(), Qt::Key_Up);
        QCOMPARE(focus(), favorites->slotPreview(17));
        // Tab leaves the grid at once; Shift+Tab comes back to the same slot.
        QTest::keyClick(focus(), Qt::Key_Tab);
        QVERIFY(!favorites->isAncestorOf(focus()));
        QTest::keyClick(focus(), Qt::Key_Backtab);
        QCOMPARE(focus(), favorites->slotPreview(17));

        QTest::keyClick(focus(), Qt::Key_Space);
        CharacterPalette *palette = m_view->characterPalette();
        QTRY_VERIFY(palette && palette->isActiveWindow());
        QTRY_COMPARE(focus(), palette->currentEmoji());
        QTest::keyClick(focus(), Qt::Key_Right);
        QTest::keyClick(focus(), Qt::Key_Return);
        // The palette opened on its first emoji and Right moved one on, so Return picks index 1.
        // It stays open after the pick, until Escape closes it.
        const QString second = CharacterPalette::emojiCharacters().at(1);
        QCOMPARE(IconSlotLibrary::storedSlots(IconSlotLibrary::favoriteIconsKey).value(17),
                 (BinderIconValue{IconKind::emoji, second}));
        // Slot numbers are counted from one for the reader, so index 17 is announced as slot 18,
        // with the content in front.
        QCOMPARE(favorites->slotPreview(17)->accessibleDescription(), second + QStringLiteral(", Slot 18 of 24"));
        QTest::keyClick(focus(), Qt::Key_Escape);
        QTRY_VERIFY(!palette->isVisible());
        QTRY_COMPARE(focus(), favorites->slotPreview(17));

        // The palette opens again on the emoji it was left on; a letter is picked as typed.
        QTest::keyClick(focus(), Qt::Key_Right);
        QTest::keyClick(focus(), Qt::Key_Return);
        QTRY_COMPARE(focus(), palette->currentEmoji());
        QCOMPARE(static_cast<QAbstractButton *>(focus())->text(), second);
        // The letter goes to slot 18, the one the palette was opened from, and as a text icon
        // although an emoji had the focus.
        QTest::keyClicks(focus(), QStringLiteral("k"));
        QCOMPARE(IconSlotLibrary::storedSlots(IconSlotLibrary::favoriteIconsKey).value(18),
                 (BinderIconValue{IconKind::text, QStringLiteral("k")}));
        QTest::keyClick(focus(), Qt::Key_Escape);
        QTRY_COMPARE(focus(), favorites->slotPreview(18));

        // The slot's own menu, by Shift+F10 and through the accessibility interface.
        SlotPreview *filled = favorites->slotPreview(18);
        // Two ways to ask for the same menu, run through the same check so that they must offer
        // the same actions.
        const QList<std::function<void()>> askers{
            [filled] { QTest::keyClick(filled, Qt::Key_F10, Qt::ShiftModifier); },
            [filled] {
                QAccessible::queryAccessibleInterface(filled)->actionInterface()->doAction(
                    QAccessibleActionInterface::showMenuAction());
            }};
        for (const auto &ask : askers) {
            QStringList offered;
            // The timer is started before the menu is asked for, because a menu may run its own
            // event loop and keep the call from returning. It fires within that loop, notes the
            // titles and closes the menu, which lets the test go on.
            QTimer watcher;
            watcher.setInterval(10);
            connect(&watcher, &QTimer::timeout, this, [&] {
                if (QWidget *menu = QApplication::activePopupWidget()) {
                    // Stopped before the titles are read, so that a second tick cannot add them
                    // twice.
                    watcher.stop();
                    for (const QAction *action : menu->actions())
                        offered.append(action->text());
                    menu->close();
                }
            });
            watcher.start();
            ask();
            QTRY_COMPARE(offered, (QStringList{QStringLiteral("Replace Icon…"), QStringLiteral("Delete Icon")}));
            // No window manager here hands the window back its activation once the menu goes.
            m_view->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        }
        // The custom grid is checked in the same way: its tab has to be shown first, and the
        // import button is the stop just before the grid.
        m_view->setTab(IconsTitlesTab::customIcons);
        m_view->importButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focus(), Qt::Key_Tab);
        QTRY_COMPARE(focus(), m_view->customGrid()->slotPreview(0));
        QTest::keyClick(focus(), Qt::Key_Return);
        QCOMPARE(m_dialogs->openPanels.size(), 1);
    }

    // The button follows the selection of an existing view: with no item to receive a character it
    // is disabled, and a project alone is enough to enable it.
    void characterViewerNeedsATarget()
    {
        select(QStringLiteral("nothing"));
        QVERIFY(!m_view->characterViewerButton()->isEnabled());
        select(QStringLiteral("project"));
        QVERIFY(m_view->characterViewerButton()->isEnabled());
    }

    void opensOnTheRequestedTabAndDoneClosesItsWindow()
    {
        QWidget other;
        other.show();
        // The request is made before the view exists, so the state has to hold it until a window
        // picks it up.
        state().presentIconsAndTitlesWindow(IconsTitlesTab::customIcons, std::nullopt, m_folder.id, std::nullopt);
        QWidget window;
        // The parent window owns the view, so both are gone at the end of this test, before
        // cleanup destroys the state.
        auto *view = new IconsAndTitlesView(&state(), &window);
        // Construction does not take the request; showing the window does. It is then cleared from
        // the state, so a later opening would not land on the same tab again.
        QCOMPARE(view->tab(), IconsTitlesTab::icons);
        window.show();
        QCOMPARE(view->tab(), IconsTitlesTab::customIcons);
        QVERIFY(view->tabButton(IconsTitlesTab::customIcons)->isChecked());
        QCOMPARE(state().iconsAndTitlesInitialTab(), std::nullopt);

        // Rename on another item while the window is open switches to the titles.
        state().presentIconsAndTitlesWindow(IconsTitlesTab::titles, m_note.id, std::nullopt, std::nullopt);
        QCOMPARE(view->tab(), IconsTitlesTab::titles);
        QCOMPARE(state().iconsAndTitlesInitialTab(), std::nullopt);
        // Asks the window for its own focus widget, which is known even if the window is not the
        // active one at this point.
        QCOMPARE(window.focusWidget(), view->titlesPane()->editor()->textView());

        // "Done" closes its own window even while another window is key.
        other.activateWindow();
        // Waits until the other window is really active; otherwise closing the active window and
        // closing the view's own window could not be told apart.
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        view->doneButton()->click();
        QVERIFY(!window.isVisible());
        QVERIFY(other.isVisible());
    }

    // The rules differ by item. Notes and folders keep their spaces, so "Notes " stays as typed,
    // while a project name is trimmed. An empty title gets a fallback name of its own for each
    // kind, and a note of spaces alone counts as empty.
    void titleWritesUseFallbackNames_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("typed"); // after the title is emptied
        QTest::addColumn<QString>("expected");
        QTest::newRow("note renamed") << "note" << "Prologue" << "Prologue";
        QTest::newRow("note emptied") << "note" << "" << "Untitled";
        QTest::newRow("note of spaces") << "note" << "   " << "Untitled";
        QTest::newRow("folder renamed") << "folder" << "Notes " << "Notes ";
        QTest::newRow("folder emptied") << "folder" << "" << "Untitled folder";
        QTest::newRow("project renamed, trimmed") << "project" << " Atlas II " << "Atlas II";
        QTest::newRow("project emptied") << "project" << "" << "Untitled Project";
    }

    void titleWritesUseFallbackNames()
    {
        QFETCH(QString, selection);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // Gives the project an icon so that the check further down can show that a rename does not
        // lose it.
        state().updateProjectIcon(project().id, QStringLiteral("sf:star"));
        select(selection);
        m_view->setTab(IconsTitlesTab::titles);
        m_view->show();
        BinderTitleEditorTextView *view = m_view->titlesPane()->editor()->textView();
        // The title is emptied first, so a fallback name may be written before the typing starts.
        // That name must not enter the field, or "Prologue" would be added to it instead of
        // standing alone.
        view->selectAll();
        QTest::keyClick(view, Qt::Key_Backspace);
        typeIntoTitle(typed);

        const QString name = selection == QLatin1String("note")     ? note().title
                             : selection == QLatin1String("folder") ? folder().name
                                                                    : project().name;
        QCOMPARE(name, expected);
        if (selection == QLatin1String("project"))
            QCOMPARE(project().iconName, QStringLiteral("sf:star"));
        // The rich title follows the field.
        const std::optional<QByteArray> rtf = selection == QLatin1String("note")     ? note().titleRTF
                                              : selection == QLatin1String("folder") ? folder().titleRTF
                                                                                     : project().titleRTF;
        // Required just when something was typed, spaces included; the rows that leave the title
        // empty make no demand on the rich title.
        QVERIFY(!typed.isEmpty() ? rtf.has_value() : true);
    }

    void boldItalicUnderlineAndClearRichTitle()
    {
        // Starts with a plain title and no rich one, so any rich title found later was made by the
        // buttons.
        state().updateNoteBinderTitle(m_note.id, QStringLiteral("Chapter One"), std::nullopt);
        select(QStringLiteral("note"));
        m_view->setTab(IconsTitlesTab::titles);
        m_view->show();
        RichTitlesPane *pane = m_view->titlesPane();
        BinderTitleEditorTextView *view = pane->editor()->textView();
        view->setFocus();
        // Selects the first seven characters, "Chapter", leaving " One" unselected to show that
        // the formatting stays within the selection.
        QTextCursor cursor(view->document());
        cursor.setPosition(0);
        cursor.setPosition(7, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);

        const auto formatAt = [&](int position) {
            // A cursor reports the format of the character before it, so the position is moved one
            // on: for character 0 it stands at 1.
            QTextCursor at(view->document());
            at.setPosition(position + 1);
            return at.charFormat();
        };
        // The title's semibold counts as bold, as it does in a note.
        const bool boldBefore = formatAt(0).font().bold();
        for (const QString &title : {QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Underline")}) {
            QPushButton *button = pane->button(title);
            // With this policy a click does not take the focus, so the text view keeps the focus
            // and the selection that the next button has to act on.
            QCOMPARE(button->focusPolicy(), Qt::TabFocus);
            button->click();
        }
        // Bold is a toggle, so the check is against the state before the click and not against
        // true. Character 9, the "n" of "One", must keep its old format.
        QCOMPARE(formatAt(0).font().bold(), !boldBefore);
        QVERIFY(formatAt(0).fontItalic());
        QVERIFY(formatAt(0).fontUnderline());
        QCOMPARE(formatAt(9).font().bold(), boldBefore);
        QVERIFY(!formatAt(9).fontItalic());
        QVERIFY(!formatAt(9).fontUnderline());
        // Each change reached the note's rich title; its words stay its title.
        QCOMPARE(note().title, QStringLiteral("Chapter One"));
        // Reads the stored bytes back into a document, so the check covers what was saved and not
        // just what the editor shows. The first fragment is the run that was selected.
        std::unique_ptr<QTextDocument> stored = RtfDocumentReader::read(*note().titleRTF);
        QVERIFY(QTextCursor(stored->findBlock(0)).block().begin().fragment().charFormat().fontUnderline());

        // Bold again flips the run back.
        pane->button(QStringLiteral("Bold"))->click();
        QCOMPARE(formatAt(0).font().bold(), boldBefore);
        // Toggling one style must not reset the others applied to the same run.
        QVERIFY(formatAt(0).fontItalic());

        pane->button(QStringLiteral("Clear Rich Title"))->click();
        QCOMPARE(note().title, QStringLiteral("Chapter One"));
        QCOMPARE(note().titleRTF, std::nullopt);
        // The editor has to drop the styles as well, not just the record, or it would show a title
        // that is no longer stored.
        QVERIFY(!pane->editor()->textView()->document()->begin().begin().fragment().charFormat().fontUnderline());
    }

    void clearRichTitleKeepsProjectNameAndIcon()
    {
        // Sets name, rich title and icon together, so that clearing the middle one can be seen to
        // leave the other two.
        state().updateProjectMetadata(project().id, QStringLiteral("Atlas"), styledTitle(QStringLiteral("Atlas")),
                                      QStringLiteral("emoji:\U0001F600"));
        select(QStringLiteral("project"));
        // The pane hands out the rich title of the current selection, which also confirms that it
        // followed the change of selection.
        QCOMPARE(m_view->titlesPane()->binderTitleEditorRTF(), project().titleRTF);
        m_view->titlesPane()->clearRichTitle();
        QCOMPARE(project().name, QStringLiteral("Atlas"));
        QCOMPARE(project().titleRTF, std::nullopt);
        QCOMPARE(project().iconName, QStringLiteral("emoji:\U0001F600"));

        // A note whose plain title is empty takes its rich title's words.
        state().updateNoteBinderTitle(m_note.id, QString(), styledTitle(QStringLiteral("Styled words")));
        select(QStringLiteral("note"));
        m_view->titlesPane()->clearRichTitle();
        QCOMPARE(note().title, QStringLiteral("Styled words"));
        QCOMPARE(note().titleRTF, std::nullopt);

        select(QStringLiteral("nothing"));
        QVERIFY(!m_view->titlesPane()->button(QStringLiteral("Clear Rich Title"))->isEnabled());
    }

    void rendersEachTab()
    {
        select(QStringLiteral("note"));
        // Fills four favourites of three different kinds, so the icons tab has symbols, an emoji
        // and text to draw.
        UserDefaults::standard().setString(IconSlotLibrary::favoriteIconsKey,
                                           slotJson({QStringLiteral("sf:star"), QStringLiteral("emoji:\U0001F680"),
                                                     QStringLiteral("text:Ab"), QStringLiteral("sf:folder")}));
        m_view->resize(560, 470);
        m_view->show();
        // Each tab shows its own content, legibly, at the window's size.
        QList<QImage> shots;
        for (IconsTitlesTab tab : {IconsTitlesTab::icons, IconsTitlesTab::customIcons, IconsTitlesTab::titles}) {
            m_view->setTab(tab);
            const QImage shot(renderToPng(m_view.get(), QStringLiteral("icons-and-titles-%1").arg(int(tab))));
            QCOMPARE(shot.size(), QSize(560, 470));
            // The top 80 pixels and the 390 below them are judged apart, so a header that draws
            // well cannot hide an empty page. The lower part has to pass a higher figure, 600
            // against 150.
            QVERIFY(RenderChecks::showsLegibleInk(shot, QRect(0, 0, 560, 80), 150));
            QVERIFY(RenderChecks::showsLegibleInk(shot, QRect(0, 80, 560, 390), 600));
            // Just the lower part is kept for comparison; the header may change with the chosen
            // tab, and that alone would make the pictures differ.
            shots.append(shot.copy(0, 80, 560, 390));
        }
        QVERIFY(shots[0] != shots[1] && shots[1] != shots[2]);
    }
};

// The class with Q_OBJECT is defined in a source file, so the generated moc code has to be
// included below it, where the class is already known.
QUILLSTEAD_TEST_MAIN(IconsAndTitlesViewTest)
#include "tst_IconsAndTitlesView.moc"
