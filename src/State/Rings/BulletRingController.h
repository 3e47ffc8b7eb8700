#pragma once

#include "PickerRingController.h"

#include "Models/Editor/CustomBullet.h"

#include <QList>
#include <QPointer>

#include <functional>

class CustomBulletLibrary;

// The bullet ring's state: the first twelve custom bullets of the library and
// the keyboard picking of one (digits choose a column, arrows move, Return
// applies, 0 and Backspace remove custom bullets, Escape or Ctrl+Shift+J
// close). Its host turns the callbacks into editor commands.
class BulletRingController final : public PickerRingController {
    Q_OBJECT
public:
    static inline const QString openSettingsNotification = QStringLiteral("Quillstead.BulletRing.OpenSettings");
    static inline const QString closeOnSelectionKey = QStringLiteral("bulletRing.closeOnSelection");
    static constexpr int ringCapacity = 12;

    // The shared library unless another is given (tests use their own).
    explicit BulletRingController(QObject *parent = nullptr, CustomBulletLibrary *library = nullptr);

    // The bullets on offer: the library's first twelve, read afresh.
    QList<CustomBullet> ringBullets() const;

    std::function<void(const CustomBullet &)> onApplyBullet;
    std::function<void()> onRemoveBullet;

protected:
    int slotCount() const override;
    void applySlot(int index) override;
    void requestReset() override;

private:
    QPointer<CustomBulletLibrary> m_library;
};
