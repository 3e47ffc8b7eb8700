#include "BinderSearchControl.h"

#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserDefaults.h"
#include "Platform/Widgets/KeyboardReturn.h"
#include "Platform/Widgets/PaletteFollowing.h"
#include "State/Workspace/Search/QuillsteadProjectSearchModel.h"
#include "Utilities/Painting/ChromeIconTint.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Utilities/Painting/FocusRing.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int buttonSide = 28;
constexpr int fieldWidth = 150;
// What a pane at its narrowest leaves the field beside the header's buttons.
constexpr int narrowestFieldWidth = 60;

QString rgba(const QColor &color, qreal alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

// The field: Escape collapses the control; Return does nothing of its own.
class SearchField final : public QLineEdit {
public:
    explicit SearchField(std::function<void()> onEscape) : m_onEscape(std::move(onEscape)) {}

    // Its width with its insets; narrower only where the pane is, so all of
    // it shows, its focus ring too, rather than running under the buttons.
    QSize sizeHint() const override { return {fieldWidth + 20, QLineEdit::sizeHint().height()}; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            m_onEscape();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    std::function<void()> m_onEscape;
};

} // namespace

BinderSearchControl::BinderSearchControl(QuillsteadProjectSearchModel *projectSearch, QWidget *parent)
    : QWidget(parent), m_projectSearch(projectSearch)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_button = new QToolButton(this);
    m_button->setFixedSize(buttonSide, buttonSide);
    m_button->setIconSize(QSize(13, 13));
    m_button->setToolTip(tr("Search binder"));
    m_button->setAccessibleName(tr("Search binder"));
    m_button->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_button);

    m_field = new SearchField([this] { collapse(); });
    m_field->setParent(this);
    m_field->setPlaceholderText(tr("Search..."));
    m_field->setAccessibleName(tr("Search binder"));
    m_field->setFont(SemanticFont::font(SemanticFont::Role::callout));
    m_field->setMinimumWidth(narrowestFieldWidth);
    m_field->setMaximumWidth(fieldWidth + 20);
    m_field->setVisible(false);
    // Escape leaves the keyboard where it was before the search: the note,
    // or the search button that opened it, not its results.
    KeyboardReturn::keepFor(m_field);
    layout->addWidget(m_field);

    connect(m_button, &QToolButton::clicked, this, &BinderSearchControl::toggle);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_projectSearch)
            m_projectSearch->setQuery(text);
    });
    if (m_projectSearch) {
        m_field->setText(m_projectSearch->query());
        connect(m_projectSearch, &QuillsteadProjectSearchModel::queryChanged, this, [this](const QString &query) {
            if (m_field->text() != query)
                m_field->setText(query);
        });
    }
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (ChromeIconTint::isChromeIconKey(key))
            updateButtonLook();
    });
    PaletteFollowing::follow(this, [this] {
        updateButtonLook();
        updateFieldLook();
    });
}

void BinderSearchControl::toggle()
{
    if (m_expanded)
        collapse();
    else
        expandAndFocus();
}

void BinderSearchControl::expandAndFocus()
{
    setExpanded(true);
    focusFieldOnNextPass();
}

void BinderSearchControl::collapse()
{
    // The results close first: the keyboard goes back past them.
    if (m_projectSearch)
        m_projectSearch->setQuery(QString());
    setExpanded(false);
}

void BinderSearchControl::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    m_field->setVisible(expanded);
    updateButtonLook();
    emit expandedChanged(expanded);
}

void BinderSearchControl::focusFieldOnNextPass()
{
    KeyboardReturn::remember(m_field);
    QTimer::singleShot(0, this, [this] {
        if (m_expanded)
            m_field->setFocus(Qt::OtherFocusReason);
    });
}

void BinderSearchControl::updateFieldLook()
{
    const QColor text = palette().color(QPalette::WindowText);
    const QColor base = palette().color(QPalette::Base);
    // The style sheet draws the frame, so the style's focus ring never comes:
    // the frame itself turns into the ring, at 3:1 on the field, the pane and
    // the frame it takes the place of (the pane's own colour is a shade off
    // the palette's).
    const QColor pane = palette().color(QPalette::Window);
    QColor fill = base;
    fill.setAlphaF(0.55f);
    QColor frame = text;
    frame.setAlphaF(0.11f);
    const QColor ring = FocusRing::colorAgainst(
        palette(), {ColorContrast::composited(fill, pane), pane, ColorContrast::composited(frame, pane)});
    const QString sheet = QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 12px; padding: 4px 10px;"
                                         " background: %2; }"
                                         " QLineEdit:focus { border: 2px solid %3; padding: 3px 9px; }")
                              .arg(rgba(text, 0.11), rgba(base, 0.55), ring.name());
    if (m_field->styleSheet() != sheet)
        m_field->setStyleSheet(sheet);
}

void BinderSearchControl::updateButtonLook()
{
    const QColor text = palette().color(QPalette::WindowText);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const QColor tint = chromeIconTint(secondary);
    m_button->setIcon(SystemSymbolIcons::tintedIcon(QStringLiteral("magnifyingglass"), tint));
    const qreal fill = m_expanded ? 0.08 : 0.045;
    const qreal stroke = m_expanded ? 0.18 : 0.11;
    const QString sheet = QStringLiteral("QToolButton { border: 1px solid %1; border-radius: %2px; background: %3; }")
                              .arg(rgba(text, stroke))
                              .arg(buttonSide / 2)
                              .arg(rgba(text, fill));
    if (m_button->styleSheet() != sheet)
        m_button->setStyleSheet(sheet);
}
