/*
 * Checks how a Window routes key presses to the key commands of its screens. Only the frontmost
 * presented screen answers, and a focused field keeps the keys it types with unless a command
 * overrides typing. Tab goes round the frontmost screen's fields alone, and a later command
 * replaces an earlier one while a default gives way. Each Layers test starts from a FormScreen set
 * as root of a shown, activated window with no focus, lays more screens over it with present(),
 * sends keys to the window through pressKey and reads the counters the screens keep.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "support/Keys.h"
#include "toolkit/KeyCommands.h"
#include "toolkit/ViewController.h"
#include "toolkit/Window.h"

namespace tolvane::toolkit {
namespace {

using testsupport::pressKey;

// A screen with two fields and a counter per key it answers.
class FormScreen : public ViewController {
public:
    QLineEdit* first = nullptr;
    QPlainTextEdit* second = nullptr;
    int lefts = 0, returns = 0;
    // Read only when viewDidLoad registers Return, so changing it afterwards leaves the registered
    // command as it was.
    KeyCommands::Typing returnTyping = KeyCommands::Typing::Yields;

protected:
    void viewDidLoad() override {
        first = new QLineEdit(view());
        first->setGeometry(10, 100, 200, 30);
        second = new QPlainTextEdit(view());
        second->setGeometry(10, 150, 200, 60);
        // With this set, Tab moves the focus on instead of typing a tab into the field, which the
        // Tab test relies on.
        second->setTabChangesFocus(true);
        KeyCommands& keys = KeyCommands::of(view());
        keys.add(Qt::Key_Left, [this] { ++lefts; });
        keys.add(
            Qt::Key_Return, [this] { ++returns; }, returnTyping);
    }
};

class Layers : public ::testing::Test {
protected:
    Layers() : root(new FormScreen) {
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        testsupport::activate(&window);
        // The window gives its first field the focus; these tests start from none.
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    }

    // Presented without animation, so the new screen is frontmost as soon as this returns.
    FormScreen* present() {
        auto* over = new FormScreen;
        root->presentViewController(over, false);
        return over;
    }

    Window window;
    FormScreen* root;
};

TEST_F(Layers, TheFrontmostScreenAloneAnswers) {
    pressKey(&window, Qt::Key_Left);
    EXPECT_EQ(root->lefts, 1);
    FormScreen* over = present();
    EXPECT_EQ(KeyCommands::frontmostLayer(&window), over->view());
    pressKey(&window, Qt::Key_Left);
    pressKey(&window, Qt::Key_Return);
    EXPECT_EQ(root->lefts, 1) << "a covered screen hears nothing";
    EXPECT_EQ(over->lefts, 1);
    EXPECT_EQ(over->returns, 1);
    // Escape is the presented screen's way out; then the screen below answers again.
    pressKey(&window, Qt::Key_Escape);
    // Runs whatever the Escape left queued before the screen below is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(root->presentedViewController());
    pressKey(&window, Qt::Key_Left);
    EXPECT_EQ(root->lefts, 2);
}

TEST_F(Layers, AFieldKeepsTheKeysItTypesWith) {
    root->first->setFocus();
    QTest::keyClicks(root->first, QStringLiteral("ab"));
    pressKey(&window, Qt::Key_Left);
    EXPECT_EQ(root->lefts, 0);
    // After "ab" the cursor stood at 2; Left moved it to 1 inside the field, and the screen's Left
    // count stayed 0.
    EXPECT_EQ(root->first->cursorPosition(), 1);
    // A single line takes no Return: the screen's command does.
    pressKey(&window, Qt::Key_Return);
    EXPECT_EQ(root->returns, 1);
    // Several lines take Return as a new line, unless the command overrides typing.
    root->second->setFocus();
    pressKey(&window, Qt::Key_Return);
    EXPECT_EQ(root->returns, 1);
    EXPECT_EQ(root->second->toPlainText(), QStringLiteral("\n"));
    KeyCommands::of(root->view())
        .add(
            Qt::Key_Return, [this] { root->returns += 10; }, KeyCommands::Typing::Overrides);
    pressKey(&window, Qt::Key_Return);
    // 11, not 12: the new Return command replaced the one adding 1, and it ran while the field
    // still held its single newline.
    EXPECT_EQ(root->returns, 11);
    EXPECT_EQ(root->second->toPlainText(), QStringLiteral("\n"));
}

TEST_F(Layers, AFieldLeftUnderAPresentedScreenTypesNothing) {
    root->first->setFocus();
    present();
    pressKey(&window, Qt::Key_X);
    // Presenting a screen takes the focus from the field below, so a key pressed afterwards
    // reaches neither field nor screen.
    EXPECT_TRUE(root->first->text().isEmpty());
    EXPECT_FALSE(root->first->hasFocus());
}

TEST_F(Layers, TabGoesRoundTheFrontmostScreenOnly) {
    FormScreen* over = present();
    const std::vector<std::pair<Qt::KeyboardModifiers, QWidget*>> steps = {
        {Qt::NoModifier, over->first},
        {Qt::NoModifier, over->second},
        {Qt::NoModifier, over->first},
        {Qt::ShiftModifier, over->second},
    };
    for (const auto& [modifiers, expected] : steps) {
        // Shift goes with Key_Backtab, as Qt reports Shift+Tab; the last step goes back from the
        // first field to the second.
        pressKey(&window, modifiers ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
}

TEST_F(Layers, ACommandReplacesAndADefaultYields) {
    int escapes = 0;
    KeyCommands& keys = KeyCommands::of(root->view());
    keys.add(Qt::Key_Escape, [&] { escapes += 1; });
    keys.addDefault(Qt::Key_Escape, [&] { escapes += 100; });
    pressKey(&window, Qt::Key_Escape);
    // 1, not 101: a default yields while a command for the same key exists. Re-adding gives 11,
    // not 12, so the command of 10 replaced the first one, and of() hands back the same object
    // each time.
    EXPECT_EQ(escapes, 1);
    keys.add(Qt::Key_Escape, [&] { escapes += 10; });
    pressKey(&window, Qt::Key_Escape);
    EXPECT_EQ(escapes, 11);
    EXPECT_EQ(&KeyCommands::of(root->view()), &keys);
}

}  // namespace
}  // namespace tolvane::toolkit
