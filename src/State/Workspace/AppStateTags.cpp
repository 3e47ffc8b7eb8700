/*
 * Keeps tags consistent across notes, folders, the active filter, colours, aliases and the
 * automatic tag settings. Tags match without regard to letter case, while the spelling shown is
 * the one a note or folder carries; colours and aliases are looked up by lower-case keys.
 * Library-wide changes run through editEveryNote(), then update the other places a tag appears,
 * and end in persistTagEdit(). While notes are still arriving, an edit is applied to those present
 * and kept for the rest, and only changed rows are written instead of the whole project. Colours
 * and tag settings live in the user defaults, separately from the notes.
 */
#include "AppState.h"

#include "AppStateSupport.h"
#include "State/Workspace/Tags/NoteTagTally.h"

#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace AppStateSupport;

namespace {

constexpr qsizetype maxTagLength = 50;
constexpr double maxTagFontSizeDelta = 72.0;

// The key form of m_tagAliases: " Work " becomes "work". Every lookup by tag must use the same
// form, or an existing list is missed.
QString aliasKey(const QString &tag)
{
    return tag.trimmed().toLower();
}

void sortLocalized(QStringList &list)
{
    std::stable_sort(list.begin(), list.end(), localizedCaseInsensitiveLess);
}

bool containsIgnoringCase(const QStringList &list, const QString &value)
{
    return std::any_of(list.cbegin(), list.cend(), [&value](const QString &entry) { return sameIgnoringCase(entry, value); });
}

double clampedFontSizeDelta(double value)
{
    // NaN compares false with everything and would pass through both bounds, so it is caught first
    // and becomes 72. Otherwise 100 gives 72 and -3 gives 0.
    const double capped = std::isnan(value) ? maxTagFontSizeDelta : std::min(value, maxTagFontSizeDelta);
    return std::max(capped, 0.0);
}

// Drops every entry equal to the tag, letter case ignored.
QSet<QString> withoutTag(const QSet<QString> &filter, const QString &tag)
{
    QSet<QString> kept;
    for (const QString &entry : filter) {
        if (!sameIgnoringCase(entry, tag))
            kept.insert(entry);
    }
    return kept;
}

} // namespace

// Puts a tag list in its stored form: trimmed, unique without letter case, and sorted for the
// user's locale. The first spelling of a duplicate survives, so " Work", "art", "WORK" becomes
// "art", "Work".
QStringList AppState::normalizeTags(const QStringList &tags)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &tag : tags) {
        const QString trimmed = tag.trimmed();
        // Length is measured after trimming and in user-perceived characters: 50 are accepted, 51
        // drop the tag whole instead of cutting it short.
        if (trimmed.isEmpty() || graphemeCount(trimmed) > maxTagLength)
            continue;
        const QString lower = trimmed.toLower();
        if (seen.contains(lower))
            continue;
        seen.insert(lower);
        kept.append(trimmed);
    }
    sortLocalized(kept);
    return kept;
}

QHash<QString, QString> AppState::allTagNamesOriginal() const
{
    return tagWordIndex().words;
}

int AppState::longestTagWordCount() const
{
    return tagWordIndex().longestWordCount;
}

// Maps each lower-case tag name and alias to the tag as written, building the map on first use and
// returning the cached one afterwards. Nothing here compares the cache with the notes, folders or
// aliases, so a change to any of them has to clear it.
const AppState::TagWordIndex &AppState::tagWordIndex() const
{
    assertMainThread();
    if (m_tagWordIndex)
        return *m_tagWordIndex;
    TagWordIndex index;
    QHash<QString, QString> &words = index.words;
    // The first writer of a word keeps it.
    const auto claim = [&words](const QString &word, const QString &tag) {
        if (!words.contains(word))
            words.insert(word, tag);
    };
    const auto add = [this, &claim](const QString &tag) {
        // The tag's own name goes in before its aliases, but the order of the notes also counts:
        // if "Work" with the alias "job" is met before a tag "Job", the word "job" stays with
        // "Work".
        claim(tag.toLower(), tag);
        for (const QString &alias : m_tagAliases.value(aliasKey(tag)))
            claim(alias.toLower(), tag);
    };
    for (const NoteRecord &note : m_notes) {
        for (const QString &tag : note.tags)
            add(tag);
    }
    for (const FolderRecord &folder : m_folders) {
        for (const QString &tag : folder.tags)
            add(tag);
    }
    // Words are counted as spaces plus one, so "to do list" gives 3. Aliases are keys here too and
    // can set the maximum.
    for (auto it = words.keyBegin(); it != words.keyEnd(); ++it)
        index.longestWordCount = std::max(index.longestWordCount, int(it->count(u' ')) + 1);
    m_tagWordIndex = std::move(index);
    return *m_tagWordIndex;
}

QStringList AppState::tagsForNote(const QUuid &noteID) const
{
    assertMainThread();
    const NoteRecord *note = findNote(noteID);
    return note ? note->tags : QStringList();
}

// Returns true only when the note was changed; an unusable tag, an unknown note and a tag already
// present in any letter case all give false.
bool AppState::addTagToNote(const QUuid &noteID, const QString &tag)
{
    assertMainThread();
    // A tag that normalisation would drop is refused before the note changes.
    const QString trimmed = tag.trimmed();
    if (trimmed.isEmpty() || graphemeCount(trimmed) > maxTagLength)
        return false;
    // This index is used down to the save below, so nothing in between may reorder or remove
    // notes.
    const qsizetype index = noteIndexTakingArrival(noteID);
    if (index < 0 || containsIgnoringCase(m_notes.at(index).tags, trimmed))
        return false;

    // In place: a copy of the whole notebook for one note's tag cost most of the edit in a big project.
    const QStringList tags = normalizeTags(m_notes.at(index).tags + QStringList{trimmed});
    const QDateTime time = QDateTime::currentDateTimeUtc();
    modifyNotesAt({index}, [&](QList<NoteRecord> &notes) {
        notes[index].tags = tags;
        notes[index].updatedAt = time;
    });
    // Read again from m_notes so that the row written carries the new tags and time.
    persistNote(m_notes.at(index));
    return true;
}

bool AppState::isTagExcludedFromAutoColor(const QString &word) const
{
    assertMainThread();
    return containsIgnoringCase(m_autoTagExceptions, word);
}

QList<TagRecord> AppState::tagLibrary() const
{
    assertMainThread();
    // The library is derived from the tags in use and not stored as a list of its own, so a name
    // has to be on a note or folder to appear.
    const QStringList names = NoteTagTally::of(m_notes, m_folders).names();
    QList<TagRecord> library;
    library.reserve(names.size());
    for (const QString &name : names)
        library.append(TagRecord{name});
    return library;
}

int AppState::tagCount(const QString &tag) const
{
    // One tag in gives exactly one count out, so the first element exists.
    return tagCounts({tag}).constFirst();
}

QList<int> AppState::tagCounts(const QStringList &tags) const
{
    assertMainThread();
    // Only notes are tallied; the folders that tagLibrary() includes are left out. One tally
    // serves the whole request, and the counts follow the order of the tags given.
    const NoteTagTally tally = NoteTagTally::of(m_notes, {});
    QList<int> counts;
    counts.reserve(tags.size());
    for (const QString &tag : tags)
        counts.append(tally.count(tag));
    return counts;
}

void AppState::toggleTagFilter(const QString &tag)
{
    assertMainThread();
    // It narrows the notes here, then the rest as they arrive.
    const bool present = std::any_of(m_activeTagFilter.cbegin(), m_activeTagFilter.cend(),
                                     [&tag](const QString &entry) { return sameIgnoringCase(entry, tag); });
    if (present) {
        // Removes every spelling of the tag, so switching off "work" also clears an entry stored
        // as "Work".
        setActiveTagFilter(withoutTag(m_activeTagFilter, tag));
    } else {
        QSet<QString> filter = m_activeTagFilter;
        filter.insert(tag);
        setActiveTagFilter(std::move(filter));
    }
}

void AppState::loadTagColors()
{
    assertMainThread();
    const std::optional<QByteArray> data = UserDefaults::standard().dataValue(tagColorKey);
    if (!data)
        return;
    const std::optional<QJsonObject> object = JsonCodec::parseObject(*data);
    if (!object)
        return;
    QMap<QString, QString> colors;
    for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
        // One value that is not a string rejects the whole object, and the colours in memory stay
        // as they were. The setter is reached only after all entries have passed.
        if (!it.value().isString())
            return;
        colors.insert(it.key(), it.value().toString());
    }
    setTagColorHexes(std::move(colors));
}

void AppState::saveTagColors()
{
    assertMainThread();
    QJsonObject object;
    for (auto it = m_tagColorHexes.cbegin(); it != m_tagColorHexes.cend(); ++it)
        object.insert(it.key(), it.value());
    UserDefaults::standard().setData(tagColorKey, JsonCodec::compactBytes(object));
}

// Brings stored aliases to the form the lookups rely on: trimmed lower-case keys, and sorted lists
// without blanks, repeats or the tag itself. For " Work " with "job", "JOB " and "work", the
// result is "work" with "job" alone.
AppState::AliasMap AppState::normalizedAliasMap(const AliasMap &aliases)
{
    AliasMap result;
    for (auto it = aliases.cbegin(); it != aliases.cend(); ++it) {
        const QString key = aliasKey(it.key());
        QStringList kept;
        for (const QString &alias : it.value()) {
            const QString trimmed = alias.trimmed();
            if (trimmed.isEmpty() || trimmed.toLower() == key || containsIgnoringCase(kept, trimmed))
                continue;
            kept.append(trimmed);
        }
        // A tag without usable aliases gets no entry. Skipping it before the insert also keeps an
        // empty list from replacing an earlier one under the same normalised key.
        if (kept.isEmpty())
            continue;
        sortLocalized(kept);
        // Two stored keys that normalise alike: the later one in key order wins.
        result.insert(key, kept);
    }
    return result;
}

QStringList AppState::aliases(const QString &tag) const
{
    assertMainThread();
    return m_tagAliases.value(aliasKey(tag));
}

void AppState::addAlias(const QString &alias, const QString &tag)
{
    assertMainThread();
    const QString trimmed = alias.trimmed();
    if (trimmed.isEmpty() || sameIgnoringCase(trimmed, tag))
        return;
    // A word may lead to one tag only, so an alias that is already another tag's name or alias is
    // refused. The index knows just the tags that notes and folders carry, with their aliases.
    const QHash<QString, QString> words = allTagNamesOriginal();
    if (const auto owner = words.constFind(trimmed.toLower()); owner != words.cend() && !sameIgnoringCase(*owner, tag))
        return;
    const QString key = aliasKey(tag);
    QStringList list = m_tagAliases.value(key);
    if (containsIgnoringCase(list, trimmed))
        return;
    list.append(trimmed);
    sortLocalized(list);
    modifyTagAliases([&key, &list](AliasMap &map) { map.insert(key, list); });
    saveAutoTagSettings();
}

void AppState::removeAlias(const QString &alias, const QString &tag)
{
    assertMainThread();
    const QString key = aliasKey(tag);
    if (m_tagAliases.contains(key)) {
        modifyTagAliases([&key, &alias](AliasMap &map) {
            QStringList &list = map[key];
            list.removeIf([&alias](const QString &entry) { return sameIgnoringCase(entry, alias); });
            // An emptied list is dropped, as in normalizedAliasMap(). The reference dies with its
            // entry, so the removal must stay the last step.
            if (list.isEmpty())
                map.remove(key);
        });
    }
    saveAutoTagSettings();
}

void AppState::loadAutoTagSettings()
{
    assertMainThread();
    const UserDefaults &defaults = UserDefaults::standard();
    // A preference that was never stored leaves the current value untouched, since the setter is
    // then not called.
    const auto loadBool = [&defaults](const QString &key, void (AppState::*setter)(bool), AppState *self) {
        if (const std::optional<bool> value = preferenceAsBool(defaults, key))
            (self->*setter)(*value);
    };
    loadBool(autoTagEnabledKey, &AppState::setAutoTagEnabled, this);
    loadBool(autoColorTagWordsKey, &AppState::setAutoColorTagWords, this);
    loadBool(autoCapitalizeTagWordsKey, &AppState::setAutoCapitalizeTagWords, this);
    loadBool(autoIncreaseTagFontSizeKey, &AppState::setAutoIncreaseTagFontSize, this);
    if (const std::optional<double> delta = preferenceAsDouble(defaults, autoTagFontSizeDeltaKey))
        setAutoTagFontSizeDelta(clampedFontSizeDelta(*delta));
    loadBool(autoBoldTagWordsKey, &AppState::setAutoBoldTagWords, this);
    loadBool(autoItalicTagWordsKey, &AppState::setAutoItalicTagWords, this);
    loadBool(autoUnderlineTagWordsKey, &AppState::setAutoUnderlineTagWords, this);
    if (const std::optional<QStringList> exceptions = defaults.stringListValue(autoTagExceptionsKey))
        setAutoTagExceptions(*exceptions);

    const std::optional<QByteArray> data = defaults.dataValue(tagAliasesKey);
    const std::optional<QJsonObject> object = data ? JsonCodec::parseObject(*data) : std::nullopt;
    if (!object)
        return;
    AliasMap stored;
    for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
        // A malformed alias entry abandons the aliases as a whole; the settings read above have
        // already been applied and stay.
        if (!it.value().isArray())
            return;
        QStringList list;
        for (const QJsonValue &alias : it.value().toArray()) {
            if (!alias.isString())
                return;
            list.append(alias.toString());
        }
        stored.insert(it.key(), list);
    }
    setTagAliases(normalizedAliasMap(stored));
}

// Writes the whole group of settings, even when a single one changed. A call before
// loadAutoTagSettings() would therefore replace the stored values with those in memory.
void AppState::saveAutoTagSettings()
{
    assertMainThread();
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setBool(autoTagEnabledKey, m_autoTagEnabled);
    defaults.setBool(autoColorTagWordsKey, m_autoColorTagWords);
    defaults.setBool(autoCapitalizeTagWordsKey, m_autoCapitalizeTagWords);
    defaults.setBool(autoIncreaseTagFontSizeKey, m_autoIncreaseTagFontSize);
    // Clamped on the way out as well as on loading, so a member holding 100 is stored as 72.
    defaults.setDouble(autoTagFontSizeDeltaKey, clampedFontSizeDelta(m_autoTagFontSizeDelta));
    defaults.setBool(autoBoldTagWordsKey, m_autoBoldTagWords);
    defaults.setBool(autoItalicTagWordsKey, m_autoItalicTagWords);
    defaults.setBool(autoUnderlineTagWordsKey, m_autoUnderlineTagWords);
    defaults.setStringList(autoTagExceptionsKey, m_autoTagExceptions);
    QJsonObject aliases;
    for (auto it = m_tagAliases.cbegin(); it != m_tagAliases.cend(); ++it)
        aliases.insert(it.key(), QJsonArray::fromStringList(it.value()));
    defaults.setData(tagAliasesKey, JsonCodec::compactBytes(aliases));
}

void AppState::addAutoTagException(const QString &word)
{
    assertMainThread();
    if (isTagExcludedFromAutoColor(word))
        return;
    setAutoTagExceptions(m_autoTagExceptions + QStringList{word});
    saveAutoTagSettings();
}

// Applies an edit to a copy of the notes and installs it in one step; the edit returns whether it
// changed the note. Once all notes are here it writes nothing, and the caller must save, as
// persistTagEdit() does.
void AppState::editEveryNote(const NoteEdit &edit)
{
    // The merge under way took the edits kept so far; a new one waits for it.
    if (m_arrivedNotes)
        completeNotebook();
    QList<NoteRecord> notes = m_notes;
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (edit(notes[i]))
            changed.append(i);
    }
    // An edit keeps every note's id and place: the index by id still holds,
    // and is not built again over every note.
    setNotes(std::move(notes), m_noteIDs);
    if (!m_notesArriving)
        return;
    // The edit outlives this call, so it must own what it captures; a reference to a caller's
    // local would dangle.
    m_editsOfArrivingNotes.append(edit);
    QList<NoteRecord> rows;
    rows.reserve(changed.size());
    // The positions collected before setNotes() still fit, because the edit left the order alone.
    for (const qsizetype i : std::as_const(changed))
        rows.append(m_notes.at(i));
    persistNotes(rows);
}

// Renames the tag in notes, folders, the filter, colours and aliases, and saves last, when all of
// them agree. A change of letter case alone, such as "work" to "Work", is refused as the same tag.
void AppState::renameTag(const QString &oldNameGiven, const QString &newName)
{
    assertMainThread();
    // The names may be a note's own, which taking the rest of the notes frees.
    const QString oldName = oldNameGiven;
    const QString renamed = newName.trimmed();
    // A name that normalisation would drop is refused: renaming must never
    // quietly strip the tag from every note and folder.
    if (oldName.isEmpty() || renamed.isEmpty() || graphemeCount(renamed) > maxTagLength || sameIgnoringCase(renamed, oldName))
        return;

    // Captures copies because editEveryNote() may keep the closure beyond this method.
    const auto rename = [oldName, renamed](QStringList &tags) {
        if (!containsIgnoringCase(tags, oldName))
            return false;
        for (QString &tag : tags) {
            if (sameIgnoringCase(tag, oldName))
                tag = renamed;
        }
        // Renaming onto a tag already present leaves two equal entries, which this merges: "Job",
        // "Work" with "Job" renamed to "work" becomes "work", "Work" and then just "work".
        tags = normalizeTags(tags);
        return true;
    };
    // The time is taken once, so every note the rename touches gets the same stamp, including
    // notes that arrive later.
    editEveryNote([rename, time = now()](NoteRecord &note) {
        if (!rename(note.tags))
            return false;
        note.updatedAt = time;
        return true;
    });
    QList<FolderRecord> folders = m_folders;
    QList<FolderRecord> renamedFolders;
    for (FolderRecord &folder : folders) {
        if (rename(folder.tags))
            renamedFolders.append(folder);
    }
    setFolders(std::move(folders));

    const bool filtered = std::any_of(m_activeTagFilter.cbegin(), m_activeTagFilter.cend(),
                                      [&oldName](const QString &entry) { return sameIgnoringCase(entry, oldName); });
    // The new name enters the filter only if the old one was in it; a rename must not start
    // filtering by itself.
    if (filtered) {
        QSet<QString> filter = withoutTag(m_activeTagFilter, oldName);
        filter.insert(renamed);
        setActiveTagFilter(std::move(filter));
    }

    const QString oldKey = oldName.toLower();
    const QString newKey = renamed.toLower();
    // Without this check, taking a missing key would yield an empty string and overwrite any
    // colour held under the new name. When the old tag has a colour, it replaces the new name's.
    if (m_tagColorHexes.contains(oldKey)) {
        QMap<QString, QString> colors = m_tagColorHexes;
        colors.insert(newKey, colors.take(oldKey));
        setTagColorHexes(std::move(colors));
        saveTagColors();
    }
    if (m_tagAliases.contains(oldKey)) {
        modifyTagAliases([&oldKey, &newKey](AliasMap &map) { map.insert(newKey, map.take(oldKey)); });
        saveAutoTagSettings();
    }
    persistTagEdit(renamedFolders);
}

void AppState::removeTagFromLibrary(const QString &nameGiven)
{
    assertMainThread();
    // As for a rename.
    const QString name = nameGiven;
    if (name.isEmpty())
        return;
    const auto remove = [name](QStringList &tags) {
        return tags.removeIf([&name](const QString &tag) { return sameIgnoringCase(tag, name); }) > 0;
    };
    // Removing entries leaves the rest sorted and unique, so no normalising is needed. Unlike a
    // rename, this does not touch the note's update time.
    editEveryNote([remove](NoteRecord &note) { return remove(note.tags); });
    QList<FolderRecord> folders = m_folders;
    QList<FolderRecord> changedFolders;
    for (FolderRecord &folder : folders) {
        if (remove(folder.tags))
            changedFolders.append(folder);
    }
    setFolders(std::move(folders));
    setActiveTagFilter(withoutTag(m_activeTagFilter, name));

    const QString key = name.toLower();
    QMap<QString, QString> colors = m_tagColorHexes;
    // Removing a key that is absent does nothing, so no check is needed here, nor for the aliases
    // below.
    colors.remove(key);
    setTagColorHexes(std::move(colors));
    saveTagColors();
    modifyTagAliases([&key](AliasMap &map) { map.remove(key); });
    saveAutoTagSettings();
    persistTagEdit(changedFolders);
}

// Finishes a rename or removal on disk and must run after editEveryNote() and setFolders(), since
// a whole save has to see the new state.
void AppState::persistTagEdit(const QList<FolderRecord> &changedFolders)
{
    // Without every note a whole save cannot be made: the rows of the notes
    // here were written by editEveryNote(), and the folders are all here.
    if (!m_notesArriving) {
        persist();
        return;
    }
    for (const FolderRecord &folder : changedFolders) {
        // The first folder that fails to save ends the loop, and those after it are not attempted.
        if (!persistFolder(folder))
            return;
    }
}
