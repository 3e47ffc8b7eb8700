#pragma once

#include <QWidget>

class QAbstractButton;
class QVariantAnimation;

// One collapsible section of the brain map's settings: a flat header with
// the title and a chevron that turns from pointing right to pointing down as
// the section opens, and the content right under it, shown only while open.
// A press on the header toggles it.
class BrainMapDisclosureGroup final : public QWidget {
    Q_OBJECT
public:
    static constexpr int chevronTurnMs = 250;

    BrainMapDisclosureGroup(const QString &title, QWidget *content, bool expanded, QWidget *parent = nullptr);

    QString title() const;
    QWidget *content() const { return m_content; }
    QAbstractButton *header() const { return m_header; }
    bool isExpanded() const { return m_expanded; }
    // Turns the chevron with its animation unless told not to.
    void setExpanded(bool expanded, bool animated = true);
    // 0 collapsed, 90 open; in between while it turns.
    double chevronAngle() const;

signals:
    void expandedChanged(bool expanded);

private:
    QAbstractButton *m_header;
    QWidget *m_content;
    QVariantAnimation *m_turn;
    bool m_expanded;
};
