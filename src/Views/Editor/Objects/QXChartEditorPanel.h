#pragma once

#include "Models/Records/QXChartModels.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The modal chart editor: one call shows it and gives the finished block, or
// nothing when the user cancels or closes it. It never touches note text.
namespace QXChartEditorPanel {

using ModalRunner = std::function<std::optional<QXChartBlock>(QXChartKind initialKind,
                                                              const std::optional<QXChartBlock> &existing,
                                                              QWidget *parentWindow)>;

// "Insert Chart" without an existing block, else "Edit Chart". Returns after
// the panel has closed. The parent only keeps the panel above its window.
std::optional<QXChartBlock> runModal(QXChartKind initialKind, const std::optional<QXChartBlock> &existing,
                                     QWidget *parentWindow);
// Answers runModal in place of the panel (tests); an empty runner shows the panel again.
void setModalRunner(ModalRunner runner);

} // namespace QXChartEditorPanel

// One editable data row: the label and value as typed, the point's colour.
struct QXChartEditorRow {
    QUuid id;
    QString label;
    QString value;
    QXChartRGBAColor color;

    friend bool operator==(const QXChartEditorRow &, const QXChartEditorRow &) = default;
};

// The panel's content: kind, title, caption, background and the data rows.
// Values stay text until commit() parses them.
class QXChartEditorView final : public QWidget {
    Q_OBJECT
public:
    QXChartEditorView(QXChartKind initialKind, const std::optional<QXChartBlock> &existing, QWidget *parent = nullptr);

    QXChartKind kind() const { return m_kind; }
    QXChartRGBAColor backgroundColor() const { return m_backgroundColor; }
    const QList<QXChartEditorRow> &rows() const { return m_rows; }
    std::optional<QString> errorText() const { return m_errorText; }

    // "Item <n + 1>", value "0" and the palette colour of the row's position.
    void addRow();
    // Nothing while fewer than two rows exist, so the table never empties.
    void removeRow(const QUuid &id);
    // Validates the rows; on success emits saved() once with the new block.
    void commit();

    // A value within 0.001 of a whole number shows as that integer; any other
    // the shortest text that reads back as exactly the value ("2.5", "1e+20").
    static QString valueText(double value);
    // Trimmed, with every "," dropped; the whole text must be a C-locale
    // number (hexadecimal floats too) and finite.
    static std::optional<double> parseValue(const QString &text);

signals:
    void cancelled();
    void saved(const QXChartBlock &block);

private:
    void buildRows();
    void chooseColor(const QString &title, QXChartRGBAColor &color);
    void showError();

    std::optional<QXChartBlock> m_existing;
    QXChartKind m_kind;
    QString m_title;
    QString m_caption;
    QXChartRGBAColor m_backgroundColor;
    QList<QXChartEditorRow> m_rows;
    std::optional<QString> m_errorText;

    QButtonGroup *m_kindGroup = nullptr;
    QPushButton *m_backgroundWell = nullptr;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QLabel *m_errorLabel = nullptr;
};

// The application-modal window around the content, 560 x 560.
class QXChartEditorDialog final : public QDialog {
    Q_OBJECT
public:
    QXChartEditorDialog(QXChartKind initialKind, const std::optional<QXChartBlock> &existing, QWidget *parent = nullptr);

    QXChartEditorView *editorView() const { return m_view; }
    // The committed block, or nothing after a cancel or close.
    const std::optional<QXChartBlock> &savedBlock() const { return m_saved; }

private:
    QXChartEditorView *m_view;
    std::optional<QXChartBlock> m_saved;
};
