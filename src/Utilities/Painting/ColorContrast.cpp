/*
 * Measures how well one colour reads on another and picks colours that do. The ratio ignores
 * opacity, so the pickers first flatten the surface onto white and the candidate onto that. Black
 * or white is the last resort.
 */
#include "ColorContrast.h"

#include <algorithm>
#include <cmath>

namespace ColorContrast {

namespace {

// Undoes the sRGB transfer curve, since luminance is a weighted sum of linear light.
double linear(double channel)
{
    channel = std::clamp(channel, 0.0, 1.0);
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Amount 0 gives `from` and 1 gives `to`; the opacity of both is ignored.
QColor mixed(const QColor &from, const QColor &to, double amount)
{
    const auto mix = [amount](double a, double b) { return float(a + (b - a) * amount); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), 1.0f);
}

// A colour the app picks itself aims a little past the minimum: anti-aliased
// glyphs, translucent surfaces and colour rounding on paper all cost a little.
constexpr double chosenMargin = 1.1;

} // namespace

double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double ratio(const QColor &a, const QColor &b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor composited(const QColor &color, const QColor &base)
{
    const QColor top = color.toRgb();
    const QColor bottom = base.toRgb();
    const double alpha = std::clamp(double(top.alphaF()), 0.0, 1.0);
    return mixed(bottom, top, alpha);
}

QColor blackOrWhiteOn(const QColor &surface)
{
    const QColor opaque = composited(surface, Qt::white);
    // The two ratios cross at a luminance of about 0.18: a mid grey of about 0.21 gets black. A
    // tie goes to black.
    return ratio(Qt::black, opaque) >= ratio(Qt::white, opaque) ? QColor(Qt::black) : QColor(Qt::white);
}

QColor firstReadable(std::initializer_list<QColor> candidates, const QColor &surface, double minimum)
{
    const QColor ground = composited(surface, Qt::white);
    for (const QColor &candidate : candidates) {
        if (candidate.isValid() && ratio(composited(candidate, ground), ground) >= minimum * chosenMargin)
            return candidate;
    }
    return blackOrWhiteOn(ground);
}

QColor readableOn(const QColor &preferred, const QColor &surface, double minimum)
{
    const QColor ground = composited(surface, Qt::white);
    const QColor drawn = composited(preferred, ground);
    // A colour that already reads comes back as given, opacity included, and needs only the plain
    // minimum, without the margin.
    if (ratio(drawn, ground) >= minimum)
        return preferred;
    const QColor target = blackOrWhiteOn(ground);
    const double wanted = minimum * chosenMargin;
    // The least move toward black or white that reads, found by halving.
    double low = 0;
    double high = 1;
    // Twelve halvings settle the amount to 1/4096. `high` moves only to amounts that passed;
    // otherwise it stays at 1, which is the target itself.
    for (int step = 0; step < 12; ++step) {
        const double middle = (low + high) / 2;
        if (ratio(mixed(drawn, target, middle), ground) >= wanted)
            high = middle;
        else
            low = middle;
    }
    const QColor adjusted = mixed(drawn, target, high);
    // Fails only when even the target misses the margin. On a surface near the crossover the best
    // ratio is about 4.6, short of the 4.95 wanted for a minimum of 4.5.
    return ratio(adjusted, ground) >= wanted ? adjusted : target;
}

} // namespace ColorContrast
