/*
 * Builds the fonts, labels and buttons that the onboarding pages share. Label text is coloured
 * from named colour roles, picked for the light or dark scheme of the label's surroundings.
 */
#include "Tavrin/ui/onboarding/OnboardingStyle.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>

#include "Tavrin/presentation/NamedColors.h"

namespace Tavrin::OnboardingStyle {
namespace {

void applyTextColor(QLabel& label, ColorRole role) {
    QPalette palette = label.palette();
    // The label's own palette is explicit, so take the scheme from its parent's.
    const QPalette& surroundings =
        label.parentWidget() ? label.parentWidget()->palette() : QApplication::palette();
    palette.setColor(QPalette::WindowText,
                     NamedColors::fromResources().color(role, colorSchemeOf(surroundings)));
    label.setPalette(palette);
}

}  // namespace

QFont systemFont(double delta, int weight) {
    QFont font = QApplication::font();
    // A font sized in pixels reports a point size of -1, so 13 points is then used as the
    // standard; with delta 4 the result is 17 points.
    const double standard = font.pointSizeF() > 0 ? font.pointSizeF() : 13;
    font.setPointSizeF(standard + delta);
    font.setWeight(QFont::Weight(weight));
    return font;
}

QLabel* makeLabel(const QString& text, double fontDelta, int weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(systemFont(fontDelta, weight));
    label->setAlignment(Qt::AlignCenter);
    // No text interaction, so the text cannot be selected and links in it cannot be clicked.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFrameShape(QFrame::NoFrame);
    label->setAutoFillBackground(false);
    return label;
}

QPushButton* makeButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setDefault(true);
    return button;
}

void applySecondaryTextColor(QLabel& label) {
    applyTextColor(label, ColorRole::secondaryLabel);
}

void applyErrorTextColor(QLabel& label) {
    applyTextColor(label, ColorRole::systemRed);
}

}  // namespace Tavrin::OnboardingStyle
