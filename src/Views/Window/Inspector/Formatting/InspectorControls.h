#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

// The rows and buttons every formatting section of the inspector is built
// from. None of them keeps a value: each shows what it is given and reports
// what the user asks for, so the display follows the editor's snapshots only.
namespace InspectorControls {

// Numbers as the inspector prints them. A value that is not finite prints as
// "—" (converting it to an integer is undefined), one beyond the integer range
// with one decimal.
QString fontSizeString(double value);
// The value truncated toward zero, then the unit: 2.4 " pt" gives "2 pt".
QString wholeNumberString(double value, const QString &unit);
// One decimal through "%.1f", without locale.
QString oneDecimalString(double value);
double clamp(double value, double lower, double upper);

// The draft of an editable row: number characters and full stops are kept,
// then read as one C-locale number, clamped into the range. Absent when the
// kept text is no number.
std::optional<double> parseEditableStepperDraft(const QString &draft, double lower, double upper);

// The small heading above a group of controls.
QLabel *rowLabel(const QString &title);
// A horizontal group: centred vertically, spacing 8, no margins.
QHBoxLayout *controlRow(QWidget *host, int spacing = 8);
// "Mixed" on a faint capsule.
QWidget *mixedValueBadge();
// "Mixed values" under a row.
QLabel *mixedValuesLine();
// A borderless text button in the caption font ("Clear").
QAbstractButton *textButton(const QString &title);

// Opens the application's one colour panel on `startingColor`; every colour
// the user then picks goes to `onChange` until the next presentation, from
// here or elsewhere, takes the panel over. The starting colour is not echoed.
void presentColorPanel(QObject *owner, const QColor &startingColor, std::function<void(const QColor &)> onChange);

// A painted square button: a title or a symbol on a rounded tile, filled with
// the primary colour at 16 % when marked, else faintly.
class TileButton final : public QAbstractButton {
    Q_OBJECT
public:
    TileButton(const QString &title, const QString &symbolName, QSize size, QWidget *parent = nullptr);

    bool isMarked() const { return m_marked; }
    void setMarked(bool marked);
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbolName;
    QSize m_size;
    bool m_marked = false;
};

// "B", "I", … : a title on a 28 × 24 tile with no selected state.
TileButton *formatMiniButton(const QString &title);

// A swatch of a colour, or an empty outline, 26 × 22.
class ColorWellButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColorWellButton(const QString &accessibleName, QWidget *parent = nullptr);

    void setFill(const QColor &fill, bool outlineOnly);
    QColor fill() const { return m_fill; }
    bool isOutlineOnly() const { return m_outlineOnly; }
    QSize sizeHint() const override { return {26, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    bool m_outlineOnly = true;
};

// Title, a flexible gap, the formatted value in a 56-wide trailing frame and
// − / + buttons. A press asks for the shown value moved by one step and kept
// in the range; the shown value may lie outside the range.
class StepperRow final : public QWidget {
    Q_OBJECT
public:
    StepperRow(const QString &title, double lower, double upper, double step, std::function<QString(double)> formatter,
               QWidget *parent = nullptr);

    void setValue(double value);
    double value() const { return m_value; }
    QString valueText() const;
    QAbstractButton *incrementButton() const { return m_up; }
    QAbstractButton *decrementButton() const { return m_down; }

signals:
    void valueRequested(double value);

private:
    void updateButtons();

    double m_lower;
    double m_upper;
    double m_step;
    std::function<QString(double)> m_formatter;
    double m_value = 0;
    QLabel *m_valueLabel;
    QAbstractButton *m_down;
    QAbstractButton *m_up;
};

// A switch with its title; a user's click reports the new state, while the
// shown state only ever comes from setChecked.
class ToggleRow final : public QWidget {
    Q_OBJECT
public:
    explicit ToggleRow(const QString &title, QWidget *parent = nullptr);

    void setChecked(bool checked);
    bool isChecked() const;
    QCheckBox *checkBox() const { return m_box; }

signals:
    void toggledByUser(bool checked);

private:
    QCheckBox *m_box;
};

// The Size row: title, a typed draft committed by Return, a presets menu and
// − / + buttons. The draft is the caller's (it outlives the row's redraws);
// the row keeps it in step with the field.
class EditableStepperRow final : public QWidget {
    Q_OBJECT
public:
    EditableStepperRow(const QString &title, QString *draft, double lower, double upper, double step,
                       const QList<double> &presets, QWidget *parent = nullptr);

    // Shows the value; a change of the shown value rewrites the draft.
    void setValue(double value);
    // Puts the draft into the field.
    void showDraft();
    QLineEdit *field() const { return m_field; }
    QToolButton *presetsButton() const { return m_presets; }
    QAbstractButton *incrementButton() const { return m_up; }
    QAbstractButton *decrementButton() const { return m_down; }

    // Return in the field: a number that parses is asked for, and the draft is
    // rewritten from the value shown afterwards.
    void commitDraft();

signals:
    void valueRequested(double value);

protected:
    void changeEvent(QEvent *event) override;

private:
    void request(double value);
    void rewriteDraftFromValue();
    // The presets chevron in the row's text colour; the theme's own drawing is dark.
    void tintPresetsSymbol();

    QString *m_draft;
    double m_lower;
    double m_upper;
    double m_step;
    std::optional<double> m_value;
    QLineEdit *m_field;
    QToolButton *m_presets = nullptr;
    QAbstractButton *m_down;
    QAbstractButton *m_up;
};

} // namespace InspectorControls
