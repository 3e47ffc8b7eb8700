#pragma once

#include "IconSlotGrid.h"

#include "State/Binder/IconsTitlesTab.h"
#include "Views/Binder/Rows/BinderIconValue.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class AppState;
class CharacterPalette;
class QButtonGroup;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QStackedWidget;
class RichTitlesPane;

// The root of the Icons and Titles window: gives the selected note, else
// folder, else project its binder icon (from the favourite and custom icon
// libraries, or a captured character) and its rich title. Every change goes
// straight to the preferences (libraries) or to AppState (items); "Done" only
// closes the window.
class IconsAndTitlesView final : public QWidget {
    Q_OBJECT
public:
    // Where the next captured character goes.
    struct CharacterCaptureTarget {
        enum class Kind { favoriteSlot, selectedItem };
        Kind kind = Kind::selectedItem;
        int slotIndex = -1;

        static CharacterCaptureTarget favoriteSlot(int index) { return {Kind::favoriteSlot, index}; }
        static CharacterCaptureTarget selectedItem() { return {Kind::selectedItem, -1}; }
        bool operator==(const CharacterCaptureTarget &other) const = default;
    };

    explicit IconsAndTitlesView(AppState *appState, QWidget *parent = nullptr);

    IconsTitlesTab tab() const { return m_tab; }
    void setTab(IconsTitlesTab tab);
    // The tab's title on its segment.
    static QString tabTitle(IconsTitlesTab tab);
    // Note, else folder, else project; none with nothing selected.
    std::optional<QUuid> binderTitleEditorItemID() const;

    // Stores the icon on the selected note, else folder, else project. An
    // image naming anything but one file of the icon folder applies "photo".
    void applyIcon(const BinderIconValue &value);
    void updateFavoriteSlot(int index, const std::optional<BinderIconValue> &value);
    void updateCustomSlot(int index, const std::optional<BinderIconValue> &value);
    // Through the open panel, into the slot, then applied.
    void importCustomIcon(int index);
    // A drop on a custom slot: taken when its first URL is a local file, which
    // is then imported in the background and applied; false otherwise.
    bool importCustomIcon(const QMimeData *mime, int index);

    void beginCharacterCapture(const CharacterCaptureTarget &target);
    // The capture field's whole text after each change.
    void handleCharacterCapture(const QString &text);
    const std::optional<CharacterCaptureTarget> &characterCaptureTarget() const { return m_characterCaptureTarget; }

    // The context menu of a slot, built afresh for its current value.
    std::unique_ptr<QMenu> slotMenu(IconSlotGrid::Library library, int index);

    QPushButton *doneButton() const { return m_doneButton; }
    QPushButton *tabButton(IconsTitlesTab tab) const;
    QPushButton *characterViewerButton() const { return m_characterViewerButton; }
    QPushButton *importButton() const { return m_importButton; }
    IconSlotGrid *favoriteGrid() const { return m_favoriteGrid; }
    IconSlotGrid *customGrid() const { return m_customGrid; }
    RichTitlesPane *titlesPane() const { return m_titlesPane; }
    QLineEdit *captureField() const { return m_captureField; }
    // Made when a capture is first armed.
    CharacterPalette *characterPalette() const;

signals:
    // A dropped image finished importing (or failed to).
    void dropImportFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Escape while a character is awaited ends the wait and closes the
    // palette, the keyboard back where it was; the next Escape closes the
    // window.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The divider and tab strip, in the palette's text colour.
    void applyChromeStyle();
    QWidget *buildHeader();
    QWidget *buildTabStrip();
    QWidget *buildIconsPane();
    QWidget *buildCustomIconsPane();
    void applyWaitingInitialTab();
    void refreshSlots();
    void refreshTarget();
    void slotClicked(IconSlotGrid::Library library, int index);
    // Back in this window, on the control the user armed the capture from.
    void giveKeyboardBack();
    void finishImport(int index, const std::optional<QString> &fileName);

    QPointer<AppState> m_appState;
    IconsTitlesTab m_tab = IconsTitlesTab::icons;
    std::optional<CharacterCaptureTarget> m_characterCaptureTarget;
    QString m_characterCaptureValue;

    QPushButton *m_doneButton = nullptr;
    QButtonGroup *m_tabGroup = nullptr;
    QWidget *m_divider = nullptr;
    QStackedWidget *m_panes = nullptr;
    QPushButton *m_characterViewerButton = nullptr;
    QPushButton *m_importButton = nullptr;
    IconSlotGrid *m_favoriteGrid = nullptr;
    IconSlotGrid *m_customGrid = nullptr;
    RichTitlesPane *m_titlesPane = nullptr;
    QLineEdit *m_captureField = nullptr;
    QPointer<QWidget> m_captureOrigin;
    QPointer<CharacterPalette> m_characterPalette;
};
