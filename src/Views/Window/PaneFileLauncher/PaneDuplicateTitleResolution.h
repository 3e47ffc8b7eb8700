#pragma once

#include <QString>

#include <functional>
#include <optional>

class AppState;
class PaneNavigationEntry;

// Before an import whose title a note of the project already has, asks
// whether to rename the import or open the existing note. The texts differ
// by what is imported; the flow is the same.
class PaneDuplicateTitleResolution final {
public:
    struct Texts {
        QString duplicateMessage;
        QString renameTitle;
        QString renameMessage;
    };
    static Texts pdfTexts();
    static Texts clipboardTexts();

    using OpenEntry = std::function<void(const PaneNavigationEntry &)>;

    PaneDuplicateTitleResolution(const AppState &appState, Texts texts, OpenEntry onOpenEntry);

    // The title to import under: `title` itself when it is free, else the
    // name the user chose. Absent when the import is abandoned, or when the
    // user opened the existing note instead.
    std::optional<QString> resolveDuplicateTitle(const QString &title) const;
    // Asks for a free name, again and again (with " Copy" added) while the
    // name typed is taken; absent on Cancel or an empty name.
    std::optional<QString> promptForRenamedTitle(const QString &defaultTitle) const;

private:
    const AppState &m_appState;
    Texts m_texts;
    OpenEntry m_onOpenEntry;
};
