#pragma once

#include <QLibrary>
#include <QString>

class QDir;

// One of the app's own libraries that is loaded the first time it is needed,
// so that what it links does not load at launch. It is looked for in
// "../lib/quillstead/" from the executable's folder and nowhere else: nothing
// a project or the environment gives names the file that is loaded. Main
// thread; kept loaded for the process's life.
class AppModuleLibrary {
public:
    // Loads `fileName` (e.g. "libquillstead_pdf.so") from the app's folder;
    // `feature` names it in the one diagnostic line printed when it does not load.
    AppModuleLibrary(const QString &fileName, const QString &feature);
    // Loads `fileName` from `folder`, a folder the app itself names.
    AppModuleLibrary(const QDir &folder, const QString &fileName, const QString &feature);

    bool isLoaded() const { return m_loaded; }
    // A function the library exports, by name; null when it has none or is not loaded.
    void *resolve(const char *name);
    // Why the library is not loaded, as one sentence.
    const QString &error() const { return m_error; }

private:
    QLibrary m_library;
    bool m_loaded = false;
    QString m_error;
};
