#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QuillsteadProjectSearchModel;
class QToolButton;

// The expanding search at the leading side of the binder header: a round
// magnifying-glass button and, while expanded, a field that edits the shared
// project-search query on every keystroke. Collapsing empties the query.
class BinderSearchControl final : public QWidget {
    Q_OBJECT
public:
    explicit BinderSearchControl(QuillsteadProjectSearchModel *projectSearch, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    // Shows the field and gives it the keyboard focus once it is shown; the
    // query is left as it is.
    void expandAndFocus();
    // Hides the field and empties the query.
    void collapse();

    QToolButton *searchButton() const { return m_button; }
    QLineEdit *field() const { return m_field; }

signals:
    void expandedChanged(bool expanded);

private:
    void toggle();
    void setExpanded(bool expanded);
    void focusFieldOnNextPass();
    // Both take their colours from the palette, again after a theme switch.
    void updateButtonLook();
    void updateFieldLook();

    QPointer<QuillsteadProjectSearchModel> m_projectSearch;
    QToolButton *m_button = nullptr;
    QLineEdit *m_field = nullptr;
    bool m_expanded = false;
};
