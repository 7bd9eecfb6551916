/*
 * Turns the suggestion view into a frameless tool-tip window under a search field and routes input
 * to it. It filters the field's keys, passing Return, Enter, Up, Down and Escape to the view. It
 * also filters every application event, so a mouse press outside the window closes it. Height
 * changes the view reports resize the window. Closing hides the window, removes the application
 * filter and schedules the controller's deletion, which also deletes the view it owns.
 */
#include "Tavrin/ui/search/SearchHintWindowController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "Tavrin/ui/search/SearchHintViewController.h"

namespace Tavrin {

SearchHintWindowController::SearchHintWindowController(QLineEdit* searchField, QObject* parent)
    : QObject(parent),
      searchField_(searchField),
      viewController_(std::make_unique<SearchHintViewController>()) {
    QWidget* window = viewController_.get();
    // The tool-tip and no-focus flags, with showing without activating, let the window appear
    // while the field keeps keyboard focus.
    window->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setFocusPolicy(Qt::NoFocus);
    window->setMinimumSize(minimumWidth, minimumHeight);
    window->resize(minimumWidth, minimumHeight);
    viewController_->preferredHeightChanged = [this] { fitToContents(); };

    // The field is filtered for its keys, and the whole application for mouse presses.
    if (searchField_) searchField_->installEventFilter(this);
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // Losing the active state, for example when another program takes focus, closes
                // the suggestions.
                if (state != Qt::ApplicationActive) close();
            });
}

SearchHintWindowController::~SearchHintWindowController() {
    qApp->removeEventFilter(this);
    if (searchField_) searchField_->removeEventFilter(this);
}

QWidget* SearchHintWindowController::window() const {
    return viewController_.get();
}

bool SearchHintWindowController::isShown() const {
    return !closed_ && viewController_->isVisible();
}

void SearchHintWindowController::showAttached() {
    // closed_ keeps a closed controller that is waiting for deletion from showing again.
    if (closed_ || !searchField_ || !searchField_->parentWidget()) return;
    // This is the global position of the field's bottom-left corner, because the window is top
    // level.
    const QPoint underField = searchField_->mapToGlobal(QPoint(0, searchField_->height()));
    viewController_->move(underField);
    fitToContents();
    viewController_->show();
}

void SearchHintWindowController::fitToContents() {
    // For example, a 220 px field gives 300 px, and a 450 px field gives 450 px.
    const int width = std::max(minimumWidth, searchField_ ? searchField_->width() : 0);
    viewController_->resize(width, std::max(minimumHeight, viewController_->preferredHeight()));
}

void SearchHintWindowController::close() {
    if (closed_) return;
    closed_ = true;
    viewController_->hide();
    qApp->removeEventFilter(this);
    // The field's filter stays until the destructor; eventFilter ignores every event once closed_
    // is set.
    deleteLater();
}

bool SearchHintWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (closed_) return false;
    if (event->type() == QEvent::KeyPress && watched == searchField_.data()) {
        // The key is consumed only when the view used it, and other keys reach the field.
        return handleFieldKey(static_cast<QKeyEvent*>(event)->key());
    }
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        const auto* widget = static_cast<QWidget*>(watched);
        // Presses inside the suggestion window, including its list, keep it open.
        if (widget->window() != viewController_.get()) close();
    }
    // The press goes on to where it was going.
    return false;
}

bool SearchHintWindowController::handleFieldKey(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return first tries the selected row, then the typed text. If neither chooses, the
            // key goes on to the field.
            return viewController_->chooseSelectedRow() || viewController_->chooseForTypedText();
        case Qt::Key_Up:
            return viewController_->selectPreviousRow();
        case Qt::Key_Down:
            return viewController_->selectNextRow();
        case Qt::Key_Escape:
            close();
            return true;
        default:
            return false;
    }
}

}  // namespace Tavrin
