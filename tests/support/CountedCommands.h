/*
 * Stands in for the application's command handlers by counting each call, so a test can check
 * which command ran and how often without carrying it out.
 */
#pragma once

#include "Tavrin/ui/support/ApplicationCommands.h"

namespace TestSupport {

// The menus' commands, counted.
struct CountedCommands : Tavrin::ApplicationCommands {
    int newWindows = 0, abouts = 0, updateChecks = 0, preferences = 0, signOuts = 0, quits = 0;
    void newWindow() override { ++newWindows; }
    void showAbout() override { ++abouts; }
    void checkForUpdates() override { ++updateChecks; }
    void showPreferences() override { ++preferences; }
    void signOut() override { ++signOuts; }
    void quit() override { ++quits; }
};

}  // namespace TestSupport
