#pragma once

#include <QWidget>

class AppState;
class PaneChooserCard;
class QButtonGroup;

// A sheet over the editor column holding the note, PDF and clipboard
// choosers for the editor: what is chosen or imported opens in the main
// editor, and the sheet closes. A click beside the card closes it too.
class EditorImportSheet final : public QWidget {
    Q_OBJECT
public:
    enum class Chooser { file, pdf, clipboard };

    EditorImportSheet(AppState *appState, QWidget *parent);

    // "pdf" and "clipboard" name those choosers; anything else the file chooser.
    static Chooser chooser(const QString &kind);

    Chooser currentChooser() const { return m_current; }
    void showChooser(Chooser chooser);
    PaneChooserCard *chooser() const { return m_chooser; }

signals:
    void closed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void close();
    void place();

    AppState *m_appState;
    Chooser m_current = Chooser::file;
    QWidget *m_tabs;
    QButtonGroup *m_tabGroup;
    PaneChooserCard *m_chooser = nullptr;
};
