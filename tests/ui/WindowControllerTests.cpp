#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include "Basalt/log/LogCapture.h"
#include "TavrinConfig.h"
#include "UiTesting.h"
#include "support/EventLoop.h"

using namespace Tavrin;
using TestSupport::waitUntil;

namespace {

// A controller with a blank QWidget. The frame name decides whether its window geometry is
// remembered; an empty name remembers none.
class PlainWindowController : public WindowController {
public:
    PlainWindowController(WindowRegistry& registry, QString frameName)
        : WindowController("PlainWindowController", registry) {
        setWindow(std::make_unique<QWidget>(), std::move(frameName));
    }
};

// The log category under which the window memory debug line is expected.
const std::string appCategory = std::string(TavrinConfig::bundleId) + ".App";

TEST(WindowController, StaysRegisteredWhileOpenAndGoesWithItsWindow) {
    Basalt::LogCapture capture;
    UiTesting::Registry registry;
    std::weak_ptr<PlainWindowController> weak =
        WindowController::make<PlainWindowController>(registry, QString());
    ASSERT_EQ(registry.controllers.size(), 1u);
    auto controller = weak.lock();
    const std::string identity = controller->objectIdentity();
    QPointer<QWidget> window = controller->window();
    controller->showWindow();
    controller.reset();
    // After the local reference is dropped, the registry's copy keeps it alive while the window is
    // open.
    EXPECT_FALSE(weak.expired());

    window->close();
    // Removal happens after the close through the event loop, so the test spins it until the
    // controller is gone.
    ASSERT_TRUE(waitUntil([&] { return weak.expired(); }));
    EXPECT_TRUE(registry.controllers.empty());
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(capture.messages(appCategory),
              std::vector<std::string>{"Window memory management debug: PlainWindowController[" +
                                       identity + "].deinit"});
    // The identity must start with "0x".
    EXPECT_EQ(identity.rfind("0x", 0), 0u);
}

TEST(WindowController, ANamedWindowOpensWhereTheLastOneOfItsKindWasLeft) {
    UiTesting::Registry registry;
    // The process id keeps the saved frame of this test run separate from other runs.
    const QString name = "Test Window " + QString::number(QCoreApplication::applicationPid());
    const QRect frame(123, 145, 456, 321);
    {
        auto first = WindowController::make<PlainWindowController>(registry, name);
        first->window()->setGeometry(frame);
        first->showWindow();
        const QRect shown = first->window()->geometry();
        first->close();
        std::weak_ptr<PlainWindowController> weak = first;
        first.reset();
        ASSERT_TRUE(waitUntil([&] { return weak.expired(); }));
        auto second = WindowController::make<PlainWindowController>(registry, name);
        // Compared with the geometry read back after showing, not with `frame`, because the shown
        // geometry can differ from the one that was requested.
        EXPECT_EQ(second->window()->geometry(), shown);
        auto unnamed = WindowController::make<PlainWindowController>(registry, QString());
        // A window without a name is not given the remembered frame.
        EXPECT_NE(unnamed->window()->geometry(), shown);
    }
}

}  // namespace
