/*
 * Chooses a dictionary's files for a locale and loads them through a function that is either
 * linked into the program or resolved from the spelling module. locate() only looks at the file
 * system and returns a pair of paths; load() takes such a pair, asks loader() for the function and
 * wraps the result for sharing.
 */
#include "SpellingDictionary.h"

#include "Platform/AppModuleLibrary.h"
#include "Platform/MainThread.h"

#include <QDir>
#include <QFileInfo>

// Defined by the spelling code (NuspellDictionary.cpp); resolved when the
// program links it, else null and looked up in the module.
extern "C" SpellingDictionary *quillsteadLoadSpellingDictionary(const SpellingDictionary::Files &files)
    __attribute__((weak));

namespace {

std::optional<SpellingDictionary::Files> filesNamed(const QString &folder, const QString &name)
{
    const QString base = QDir(folder).filePath(name);
    SpellingDictionary::Files files{base + QStringLiteral(".aff"), base + QStringLiteral(".dic")};
    // Both halves must be there; an .aff without its .dic is passed over and the search goes on.
    if (QFileInfo(files.affix).isFile() && QFileInfo(files.words).isFile())
        return files;
    return std::nullopt;
}

// Dictionary names of one language in `folders`, sorted so the choice is the same on every machine.
QStringList namesOfLanguage(const QString &language, const QStringList &folders)
{
    QStringList names;
    for (const QString &folder : folders) {
        // For "de" this matches "de.aff" and "de_AT.aff" but not "den.aff", because the underscore
        // is part of the pattern. The four characters cut off below are ".aff".
        const QStringList affixes = QDir(folder).entryList({language + QStringLiteral("_*.aff"), language + QStringLiteral(".aff")},
                                                           QDir::Files, QDir::Name);
        for (const QString &affix : affixes)
            names.append(affix.chopped(4));
    }
    return names;
}

} // namespace

SpellingDictionary::~SpellingDictionary() = default;

SpellingDictionary::Loader SpellingDictionary::loader()
{
    assertMainThread();
    // A weak symbol that nothing defines has a null address, so this tests whether the loader was
    // linked in.
    if (quillsteadLoadSpellingDictionary)
        return quillsteadLoadSpellingDictionary;
    // Made once and never deleted, since the function handed out, and the dictionaries it creates,
    // run code from this module.
    static AppModuleLibrary *module =
        new AppModuleLibrary(QStringLiteral("libquillstead_spelling.so"), QStringLiteral("Spelling"));
    return reinterpret_cast<Loader>(module->resolve("quillsteadLoadSpellingDictionary"));
}

std::shared_ptr<const SpellingDictionary> SpellingDictionary::load(const Files &files)
{
    const Loader read = loader();
    // A null loader and a failed load both end as an empty pointer. Otherwise the shared pointer
    // takes ownership and deletes through the virtual destructor.
    return std::shared_ptr<const SpellingDictionary>(read ? read(files) : nullptr);
}

QStringList SpellingDictionary::systemFolders()
{
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
            QStringLiteral("/usr/share/myspell/dicts")};
}

std::optional<SpellingDictionary::Files> SpellingDictionary::locate(const QLocale &locale, const QStringList &folders)
{
    const QString exact = locale.name();
    const QString language = exact.section(QLatin1Char('_'), 0, 0);
    QStringList candidates{exact};
    candidates += namesOfLanguage(language, folders);
    candidates += QStringLiteral("en_US");
    candidates += namesOfLanguage(QStringLiteral("en"), folders);
    // Names are the outer loop, so a better name in a later folder wins over a poorer one in an
    // earlier folder. For de_AT with only de_CH and de_DE installed in one folder, de_CH is taken.
    // Names listed twice merely repeat a failed look.
    for (const QString &name : std::as_const(candidates)) {
        for (const QString &folder : folders) {
            if (std::optional<Files> files = filesNamed(folder, name))
                return files;
        }
    }
    return std::nullopt;
}
