#pragma once

#include <QProxyStyle>

// The application's own style, except that the menu bar's overflow arrow reads
// its image when first drawn: reading it at once makes Qt load and ask every
// image format plugin while the first window is still being built, though the
// arrow shows only when the menu bar runs out of room.
class LazyStandardIconStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // Wraps a fresh instance of the style named `baseStyleName`.
    explicit LazyStandardIconStyle(const QString &baseStyleName);

    // Puts this style in place of the application's once; later calls keep it.
    static void installOnApplication();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
