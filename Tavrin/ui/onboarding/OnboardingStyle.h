#pragma once

class QFont;
class QLabel;
class QPushButton;
class QString;
class QWidget;

namespace Tavrin::OnboardingStyle {

// The layout constants both pages share.
inline constexpr int sideMargin = 40;
inline constexpr int verticalMargin = 20;
inline constexpr int stackSpacing = 10;
inline constexpr int buttonBarHeight = 60;

// The system font at the standard size plus `delta` points.
QFont systemFont(double delta, int weight);
// A label as the pages show text: read-only, no frame, clear background, centred.
QLabel* makeLabel(const QString& text, double fontDelta, int weight, QWidget* parent);
QPushButton* makeButton(const QString& title, QWidget* parent);
// The secondary text colour of the label's palette (light or dark), set on the label.
void applySecondaryTextColor(QLabel& label);
void applyErrorTextColor(QLabel& label);

}  // namespace Tavrin::OnboardingStyle
