#pragma once

namespace Tavrin {

// The program-wide commands every window's menu offers; the shell carries them out.
class ApplicationCommands {
public:
    virtual ~ApplicationCommands() = default;
    virtual void newWindow() = 0;
    virtual void showAbout() = 0;
    virtual void checkForUpdates() = 0;
    virtual void showPreferences() = 0;
    // Closes the signed-in windows, forgets the account and shows the onboarding window.
    virtual void signOut() = 0;
    virtual void quit() = 0;
};

}  // namespace Tavrin
