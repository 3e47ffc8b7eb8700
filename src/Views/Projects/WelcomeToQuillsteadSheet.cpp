/*
 * Builds a window-modal dialog in one pass, in its constructor: a header, a list of points and a
 * row of buttons stacked in one column. The wording that depends on whether projects exist is
 * fixed at that moment, so an open sheet does not follow a later change. Colours do follow the
 * palette, because symbols and secondary texts are registered with PaletteFollowing. A click only
 * runs the action the caller handed in.
 */
#include "WelcomeToQuillsteadSheet.h"

#include "Platform/SystemSymbolIcons.h"
#include "Platform/Widgets/PaletteFollowing.h"
#include "Utilities/Painting/ColorContrast.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

struct WelcomePoint {
    QString systemImage;
    QString title;
    QString detail;
};

// The text at 55 % over the sheet, held to a legible contrast on it.
QColor secondaryColor(const QPalette &sheet)
{
    // Black text on a white sheet mixes to a grey of about 115 per channel (255 × 0.45). The mix
    // comes first because the contrast has to be judged on the opaque colour the eye sees, not on
    // a translucent one.
    QColor color = sheet.color(QPalette::WindowText);
    color.setAlphaF(0.55f);
    const QColor ground = sheet.color(QPalette::Window);
    return ColorContrast::readableOn(ColorContrast::composited(color, ground), ground);
}

// A symbol drawn in a colour of the sheet's palette, drawn again when the
// palette changes (a theme switch while the sheet is up).
void showSymbol(QLabel *label, const QString &symbol, int side, std::function<QColor(const QPalette &)> colorFor)
{
    // Palette and pixel ratio are read inside the callback, so each run uses the current ones. The
    // callback keeps colorFor after this function returns, so colorFor must not refer to locals of
    // the caller.
    PaletteFollowing::follow(label, [label, symbol, side, colorFor = std::move(colorFor)] {
        label->setPixmap(SystemSymbolIcons::tintedPixmap(symbol, QSize(side, side), label->devicePixelRatioF(),
                                                         colorFor(label->palette())));
    });
}

// Primary text keeps the colour it inherits from the sheet; only secondary text needs
// PaletteFollowing, since its colour is computed from the palette and would go stale after a theme
// switch.
QLabel *textLabel(const QString &text, int pixelSize, QFont::Weight weight, bool secondary, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setWordWrap(true);
    if (secondary)
        PaletteFollowing::keepTextColor(label, &secondaryColor);
    return label;
}

// The row belongs to parent, and the labels belong to the row. The inner text layout starts
// without an owner and gets one when it is added to the row's layout.
QWidget *pointRow(const WelcomePoint &point, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *symbol = new QLabel(row);
    // The column is wider than the 16-point symbol and the same in each row, so the texts line up
    // whatever the width of the glyph.
    symbol->setFixedWidth(22);
    symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    showSymbol(symbol, point.systemImage, 16, &secondaryColor);
    layout->addWidget(symbol, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(textLabel(point.title, 13, QFont::DemiBold, false, row));
    texts->addWidget(textLabel(point.detail, 12, QFont::Normal, true, row));
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

QString WelcomeToQuillsteadSheet::subtitle(bool hasProjects)
{
    return hasProjects ? tr("A few starting points before you continue.")
                       : tr("Create a project and start writing in a local-first desktop workspace.");
}

// Only the wording depends on hasProjects; the button runs onCreateStarterProject in both cases.
QString WelcomeToQuillsteadSheet::primaryButtonTitle(bool hasProjects)
{
    return hasProjects ? tr("Create Starter Project") : tr("Start with Starter Project");
}

QString WelcomeToQuillsteadSheet::lastButtonTitle(bool hasProjects)
{
    return hasProjects ? tr("Done") : tr("Skip");
}

WelcomeToQuillsteadSheet::WelcomeToQuillsteadSheet(bool hasProjects, Action onCreateStarterProject,
                                                   Action onCreateProject, Action onOpenGuide, Action onDismiss,
                                                   QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Welcome to Quillstead"));
    // Set before the sheet is shown, since Qt ignores a change of modality on a visible window.
    setWindowModality(Qt::WindowModal);
    // With 28 of margin on each side, 584 is left for content; a point's text gets 550 of that
    // after its 22 symbol column and the 12 gap. Longer texts wrap and make the sheet taller, not
    // wider.
    setFixedWidth(640);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(22);

    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    auto *appIcon = new QLabel(this);
    appIcon->setFixedSize(48, 48);
    // Without an application icon, the symbol that stands in reads in the text colour.
    if (QApplication::windowIcon().isNull())
        showSymbol(appIcon, QStringLiteral("book"), 48, [](const QPalette &sheet) { return sheet.color(QPalette::WindowText); });
    else
        appIcon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    appIcon->setAccessibleName(QString());
    header->addWidget(appIcon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(6);
    titles->addWidget(textLabel(tr("Welcome to Quillstead"), 22, QFont::DemiBold, false, this));
    titles->addWidget(textLabel(subtitle(hasProjects), 13, QFont::Normal, true, this));
    header->addLayout(titles, 1);
    layout->addLayout(header);

    auto *points = new QVBoxLayout;
    points->setSpacing(12);
    // The labels take their own copies of these strings, so the array may end with the
    // constructor. A further entry here becomes a further row without other changes.
    const WelcomePoint welcomePoints[] = {
        {QStringLiteral("folder"), tr("Projects stay visible"),
         tr("Quillstead stores projects in ~/Documents/Quillstead/ so they are easy to back up and inspect.")},
        {QStringLiteral("sidebar.left"), tr("Binder, editor, inspector"),
         tr("The default workspace opens with structure on the left, writing in the center, and details on the "
            "right.")},
        {QStringLiteral("questionmark.circle"), tr("Help is always available"),
         tr("The full guide and support page are available from this screen and the Help menu.")},
    };
    for (const WelcomePoint &point : welcomePoints)
        points->addWidget(pointRow(point, this));
    layout->addLayout(points);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_primaryButton = new QPushButton(primaryButtonTitle(hasProjects), this);
    // Return presses this button unless another one has the focus: push buttons in a dialog are
    // auto-default and take over the default role while focused.
    m_primaryButton->setDefault(true);
    m_blankProjectButton = new QPushButton(tr("Blank Project"), this);
    m_guideButton = new QPushButton(tr("Read Guide"), this);
    m_lastButton = new QPushButton(lastButtonTitle(hasProjects), this);
    m_lastButton->setFlat(true);
    buttons->addWidget(m_primaryButton);
    buttons->addWidget(m_blankProjectButton);
    buttons->addWidget(m_guideButton);
    buttons->addStretch(1);
    buttons->addWidget(m_lastButton);
    layout->addLayout(buttons);

    // Wraps an action so that an empty one makes its button do nothing; calling an empty
    // std::function would throw from inside the click handler.
    const auto call = [](Action action) {
        return [action = std::move(action)] {
            if (action)
                action();
        };
    };
    // The actions are moved into the connections, so the constructor's parameters must not be used
    // after these lines.
    connect(m_primaryButton, &QPushButton::clicked, this, call(std::move(onCreateStarterProject)));
    connect(m_blankProjectButton, &QPushButton::clicked, this, call(std::move(onCreateProject)));
    connect(m_guideButton, &QPushButton::clicked, this, call(std::move(onOpenGuide)));
    connect(m_lastButton, &QPushButton::clicked, this, call(std::move(onDismiss)));
}
