#pragma once

#include <QList>
#include <functional>
#include <memory>

#include "Tavrin/presentation/AppearanceServiceType.h"
#include "Tavrin/ui/support/Dependencies.h"
#include "Tavrin/ui/support/WindowController.h"

class QAction;
class QStackedWidget;
class QToolBar;

namespace Tavrin {

class AppearancePreferenceViewController;
class GeneralPreferenceViewController;

// The preferences window: a toolbar of panes (General, Appearance) over the pane shown. One for
// the whole run: closing it only hides it, so it opens again as it was left.
class PreferencesWindowController : public WindowController {
    Q_OBJECT

public:
    using Dependencies = Tavrin::Dependencies<HasAppearanceService>;

    static std::shared_ptr<PreferencesWindowController> create(WindowRegistry& registry,
                                                               Dependencies dependencies,
                                                               std::function<void()> signOut);
    PreferencesWindowController(WindowRegistry& registry, Dependencies dependencies,
                                std::function<void()> signOut);

    GeneralPreferenceViewController* generalPane() const { return general_; }
    AppearancePreferenceViewController* appearancePane() const { return appearance_; }
    QToolBar* toolbar() const { return toolbar_; }
    QList<QAction*> paneActions() const { return paneActions_; }
    // "general" or "appearance".
    void showPane(const QString& identifier);
    QString currentPane() const;

protected:
    bool acceptsClose(const QCloseEvent& event) const override;

private:
    void addPane(QWidget* pane, const QString& title, const QIcon& icon);

    Dependencies dependencies_;
    QToolBar* toolbar_;
    QStackedWidget* stack_;
    GeneralPreferenceViewController* general_;
    AppearancePreferenceViewController* appearance_;
    QList<QAction*> paneActions_;
};

}  // namespace Tavrin
