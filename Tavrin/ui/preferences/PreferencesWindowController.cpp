/*
 * Builds the single preferences window: a fixed toolbar whose checkable actions pick a pane from a
 * stacked widget. The constructor makes the window, adds the General and Appearance panes through
 * addPane, hands the window to the base controller and then shows General. addPane keeps the stack
 * pages and paneActions_ in the same order, and showPane relies on that index match. Closing the
 * window only hides it.
 */
#include "Tavrin/ui/preferences/PreferencesWindowController.h"

#include <QActionGroup>
#include <QLayout>
#include <QMainWindow>
#include <QStackedWidget>
#include <QToolBar>

#include "Tavrin/ui/preferences/AppearancePreferenceViewController.h"
#include "Tavrin/ui/preferences/GeneralPreferenceViewController.h"

namespace Tavrin {

std::shared_ptr<PreferencesWindowController> PreferencesWindowController::create(
    WindowRegistry& registry, Dependencies dependencies, std::function<void()> signOut) {
    return make<PreferencesWindowController>(registry, std::move(dependencies), std::move(signOut));
}

PreferencesWindowController::PreferencesWindowController(WindowRegistry& registry,
                                                         Dependencies dependencies,
                                                         std::function<void()> signOut)
    : WindowController("PreferencesWindowController", registry),
      dependencies_(std::move(dependencies)) {
    auto window = std::make_unique<QMainWindow>();
    window->setObjectName(QStringLiteral("preferencesWindow"));
    toolbar_ = new QToolBar(window.get());
    toolbar_->setObjectName(QStringLiteral("PreferencesToolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
    window->addToolBar(toolbar_);
    stack_ = new QStackedWidget(window.get());
    window->setCentralWidget(stack_);
    // Closing must not delete the window, because it is kept for the whole run and only hidden.
    window->setAttribute(Qt::WA_DeleteOnClose, false);

    // The panes get no parent here; addPane puts them into the stack, which makes them its
    // children.
    general_ = new GeneralPreferenceViewController(std::move(signOut));
    appearance_ = new AppearancePreferenceViewController(dependencies_);
    addPane(general_, general_->preferencePaneTitle(),
            GeneralPreferenceViewController::toolbarItemIcon());
    addPane(appearance_, appearance_->preferencePaneTitle(),
            AppearancePreferenceViewController::toolbarItemIcon());
    setWindow(std::move(window));
    // This has to come after setWindow, because showPane sets the title and size of window().
    showPane(GeneralPreferenceViewController::preferencePaneIdentifier);
}

void PreferencesWindowController::addPane(QWidget* pane, const QString& title, const QIcon& icon) {
    stack_->addWidget(pane);
    auto* action = toolbar_->addAction(icon, title);
    // The action carries the pane's object name, which is the identifier showPane matches against.
    action->setObjectName(pane->objectName());
    action->setCheckable(true);
    // The exclusive group is made once, with the first pane, as a child of the toolbar. Later
    // panes reach it through findChild, which assumes the toolbar has exactly one QActionGroup
    // child.
    if (paneActions_.isEmpty()) {
        auto* group = new QActionGroup(toolbar_);
        group->setExclusive(true);
    }
    toolbar_->findChild<QActionGroup*>()->addAction(action);
    paneActions_.append(action);
    const QString identifier = pane->objectName();
    // The toolbar is the context, so the connection ends when the toolbar is destroyed.
    QObject::connect(action, &QAction::triggered, toolbar_,
                     [this, identifier] { showPane(identifier); });
}

void PreferencesWindowController::showPane(const QString& identifier) {
    for (int i = 0; i < stack_->count(); ++i) {
        QWidget* pane = stack_->widget(i);
        // Panes are matched by object name, for example "appearance". An unknown identifier leaves
        // every pane Ignored and every action unchecked, but the current page stays.
        const bool shown = pane->objectName() == identifier;
        // The window takes the size of the pane shown, not of the largest.
        pane->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                            shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        // paneActions_.at(i) belongs to stack page i, because addPane appends both in the same
        // call.
        paneActions_.at(i)->setChecked(shown);
        if (!shown) continue;
        stack_->setCurrentIndex(i);
        window()->setWindowTitle(paneActions_.at(i)->text());
    }
    auto* mainWindow = static_cast<QMainWindow*>(window());
    if (!mainWindow) return;
    // Invalidating the layout makes sizeHint reflect the pane that is now Preferred. Then the
    // window is fixed to that size, so the user cannot resize it.
    mainWindow->layout()->invalidate();
    mainWindow->setFixedSize(mainWindow->sizeHint());
}

QString PreferencesWindowController::currentPane() const {
    return stack_->currentWidget() ? stack_->currentWidget()->objectName() : QString();
}

// Returning false refuses the close after hiding, so the window keeps its pane and state for the
// next time it is shown.
bool PreferencesWindowController::acceptsClose(const QCloseEvent&) const {
    // Kept for the run: closing hides it.
    window()->hide();
    return false;
}

}  // namespace Tavrin
