#pragma once

#include "Platform/SemanticFont.h"

#include <QColor>
#include <QFrame>
#include <QString>
#include <QToolButton>

class QAbstractButton;
class QLabel;
class QVBoxLayout;
class QWidget;

// The titled card that holds every section of the inspector: the title in
// the caption font, semibold, secondary, over the content blocks, 10 points
// apart, inset 12, on a rounded rectangle (radius 12) filled and stroked
// faintly against the pane.
class InspectorSectionCard : public QFrame {
    Q_OBJECT
public:
    explicit InspectorSectionCard(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    // Each block is a child of the card's stack, shown unless hidden later.
    void addBlock(QWidget *block);
    void insertBlock(int index, QWidget *block);
    QVBoxLayout *blocks() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_layout;
    QLabel *m_title;
};

// The shared pieces of the inspector's cards and their colours.
namespace InspectorCards {

// destructive: red at 0.75 opacity, as Settings draws its delete symbols,
// darkened or lightened where that would not read at 3:1 on the card.
enum class Tone { primary, secondary, tertiary, accent, destructive };

InspectorSectionCard *sectionCard(const QString &title);
// A card whose only content is one line of secondary text.
InspectorSectionCard *emptyStateCard(const QString &title, const QString &text, SemanticFont::Role role);
// Plain text only: names, titles and contents show literally.
QLabel *label(const QString &text, SemanticFont::Role role, Tone tone = Tone::primary,
              QFont::Weight weight = QFont::Normal, QWidget *parent = nullptr);
// The darkest (or lightest) surface a tone is drawn on: the pane under a
// card's fill, with room for the pane's own tint.
QColor cardSurface(const QPalette &palette);
// The button's title in the platform's red, in the shade that reads on the
// card and on the button's face, kept as the pane's palette changes.
void makeDestructive(QAbstractButton *button);
// The widget's texts in the tone of the palette around it, kept as that palette changes.
void setTone(QWidget *widget, Tone tone);
QColor toneColor(const QPalette &palette, Tone tone);
// Label, a gap of at least 8, and the value, right-aligned where it wraps;
// caption font, top-aligned. The value label is named "metadataValue".
QWidget *metadataRow(const QString &label, const QString &value);
// Faint fills over the pane: white on a dark pane, black on a light one.
QColor paneOverlay(const QPalette &palette, double opacity);

// A symbol button in a tone of the palette around it, tinted afresh when that
// palette changes: the icon theme's own drawings may be made for the other
// mode and vanish.
class ToneSymbolButton final : public QToolButton {
public:
    ToneSymbolButton(const QString &symbol, Tone tone, const QString &help, QWidget *parent);
    void setSymbol(const QString &symbol, Tone tone);

protected:
    void changeEvent(QEvent *event) override;

private:
    void tint();

    QString m_symbol;
    Tone m_tone;
};

} // namespace InspectorCards
