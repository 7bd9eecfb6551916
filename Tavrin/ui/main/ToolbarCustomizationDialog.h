#pragma once

#include <QDialog>
#include <QStringList>

#include "Tavrin/ui/support/ToolbarConfiguration.h"

class QListWidget;
class QPushButton;

namespace Tavrin {

// Lets the user arrange a toolbar: add an allowed item, remove or move one, or go back to the
// default arrangement. items() is the arrangement when the dialog was accepted.
class ToolbarCustomizationDialog : public QDialog {
    Q_OBJECT

public:
    ToolbarCustomizationDialog(ToolbarConfiguration configuration, const QStringList& items,
                               QWidget* parent = nullptr);

    QStringList items() const;

    QListWidget* allowedList() const { return allowed_; }
    QListWidget* itemList() const { return shown_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }
    QPushButton* restoreDefaultsButton() const { return restoreDefaults_; }

private:
    void showItems(const QStringList& items);
    void addSelected();
    void removeSelected();
    void moveSelected(int by);
    void updateButtons();

    ToolbarConfiguration configuration_;
    QListWidget* allowed_;
    QListWidget* shown_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* up_;
    QPushButton* down_;
    QPushButton* restoreDefaults_;
};

}  // namespace Tavrin
