/*
 * Shows two lists side by side: every item the configuration allows on the left, and the
 * arrangement being edited on the right. Each row keeps its identifier under a user role beside
 * its label. The buttons and a double click edit only the right list, and items() reads the
 * arrangement back from its rows, so that list is the only state. Each selection change and each
 * edit re-runs updateButtons, which asks the configuration whether the selected allowed item may
 * join the arrangement as it now stands.
 */
#include "Tavrin/ui/main/ToolbarCustomizationDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tavrin {

namespace {
// Rows show the label, and the identifier is kept here, so items() never depends on label text.
constexpr int identifierRole = Qt::UserRole;

QListWidgetItem* makeRow(const QString& item) {
    auto* row = new QListWidgetItem(ToolbarConfiguration::label(item));
    row->setData(identifierRole, item);
    return row;
}
}  // namespace

ToolbarCustomizationDialog::ToolbarCustomizationDialog(ToolbarConfiguration configuration,
                                                       const QStringList& items, QWidget* parent)
    : QDialog(parent), configuration_(std::move(configuration)) {
    setWindowTitle(tr("Customize Toolbar"));
    allowed_ = new QListWidget(this);
    shown_ = new QListWidget(this);
    // The left list stays as built; adding copies a row and never moves one, so an item stays on
    // offer for as long as canAdd accepts it.
    for (const QString& item : configuration_.allowedItems()) allowed_->addItem(makeRow(item));
    add_ = new QPushButton(tr("Add →"), this);
    remove_ = new QPushButton(tr("← Remove"), this);
    up_ = new QPushButton(tr("Move Up"), this);
    down_ = new QPushButton(tr("Move Down"), this);
    restoreDefaults_ = new QPushButton(tr("Restore Defaults"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(restoreDefaults_, QDialogButtonBox::ResetRole);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* button : {add_, remove_, up_, down_}) middle->addWidget(button);
    middle->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Available items:"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Toolbar items:"), this), 0, 2);
    grid->addWidget(allowed_, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(shown_, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 3);

    connect(add_, &QPushButton::clicked, this, [this] { addSelected(); });
    connect(remove_, &QPushButton::clicked, this, [this] { removeSelected(); });
    connect(up_, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(restoreDefaults_, &QPushButton::clicked, this,
            [this] { showItems(configuration_.defaultItems()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(allowed_, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(shown_, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(allowed_, &QListWidget::itemDoubleClicked, this, [this] { addSelected(); });
    // The arrangement passed in goes through the configuration's validation before any row is
    // shown.
    showItems(configuration_.validated(items));
}

QStringList ToolbarCustomizationDialog::items() const {
    QStringList items;
    for (int i = 0; i < shown_->count(); ++i)
        items.append(shown_->item(i)->data(identifierRole).toString());
    return items;
}

void ToolbarCustomizationDialog::showItems(const QStringList& items) {
    shown_->clear();
    for (const QString& item : items) shown_->addItem(makeRow(item));
    updateButtons();
}

void ToolbarCustomizationDialog::addSelected() {
    QListWidgetItem* chosen = allowed_->currentItem();
    if (!chosen) return;
    const QString item = chosen->data(identifierRole).toString();
    // canAdd is asked about the arrangement as it is shown now, not as it was when the dialog
    // opened.
    if (!configuration_.canAdd(items(), item)) return;
    // After the selected item, or at the end.
    const int at = shown_->currentRow() >= 0 ? shown_->currentRow() + 1 : shown_->count();
    shown_->insertItem(at, makeRow(item));
    shown_->setCurrentRow(at);
    updateButtons();
}

void ToolbarCustomizationDialog::removeSelected() {
    const int row = shown_->currentRow();
    if (row < 0) return;
    // takeItem gives up the list's ownership, so the row is deleted here.
    delete shown_->takeItem(row);
    updateButtons();
}

void ToolbarCustomizationDialog::moveSelected(int by) {
    const int row = shown_->currentRow();
    const int to = row + by;
    // With nothing selected, or with a move past either end, nothing changes: row 0 moving by -1
    // gives -1.
    if (row < 0 || to < 0 || to >= shown_->count()) return;
    // The row is taken out and put back at the target, then made current again, so that repeated
    // clicks keep moving the same row.
    shown_->insertItem(to, shown_->takeItem(row));
    shown_->setCurrentRow(to);
    updateButtons();
}

void ToolbarCustomizationDialog::updateButtons() {
    const QListWidgetItem* chosen = allowed_->currentItem();
    add_->setEnabled(chosen &&
                     configuration_.canAdd(items(), chosen->data(identifierRole).toString()));
    const int row = shown_->currentRow();
    remove_->setEnabled(row >= 0);
    // Up needs a row above and down needs one below: in a list of 3, row 2 can only move up.
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row < shown_->count() - 1);
}

}  // namespace Tavrin
