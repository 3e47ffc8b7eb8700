#pragma once

#include <QWidget>

class QLabel;

// What a pane shows when it has nothing to edit: a symbol, a title and a
// short description, centred.
class EditorContentUnavailableView final : public QWidget {
    Q_OBJECT
public:
    EditorContentUnavailableView(const QString &symbolName, const QString &title, const QString &description,
                                 QWidget *parent = nullptr);

    void setContent(const QString &symbolName, const QString &title, const QString &description);

    QString title() const;
    QString description() const;

private:
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
};
