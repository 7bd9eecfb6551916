#pragma once

#include <QMessageBox>
#include <QPointer>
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
    // The question Logout asks, while it is open.
    QMessageBox* signOutConfirmation() const { return confirmation_; }

private:
    std::function<void()> signOut_;
    void askToSignOut();

    QPushButton* signOutButton_;
    QPointer<QMessageBox> confirmation_;
};

}  // namespace Tavrin
