#pragma once

#include <QWidget>
#include <functional>

class QPushButton;

namespace Tavrin {

// The General pane: one button that signs the user out.
class GeneralPreferenceViewController : public QWidget {
    Q_OBJECT

public:
    static inline const QString preferencePaneIdentifier = QStringLiteral("general");

    explicit GeneralPreferenceViewController(std::function<void()> signOut,
                                             QWidget* parent = nullptr);

    QString preferencePaneTitle() const { return tr("General"); }
    static QIcon toolbarItemIcon();
    QPushButton* signOutButton() const { return signOutButton_; }

private:
    std::function<void()> signOut_;
    QPushButton* signOutButton_;
};

}  // namespace Tavrin
