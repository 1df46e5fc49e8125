/*
 * Each layer's commands live in a KeyCommands object that is a direct child of the layer widget,
 * so find() locates it by searching the widget's children and it goes when the widget goes.
 * frontmostLayer() walks the widget tree from the top of the stacking order to pick the one layer
 * that gets a key. command() matches the event's normalised key against the list, and run()
 * applies the Typing rule before calling the action. A key appears at most once per layer, because
 * add() erases any earlier entry and addDefault() adds only when there is none.
 */
#include "toolkit/KeyCommands.h"

#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

namespace tolvane::toolkit {

KeyCommands::KeyCommands(QWidget* layer) : QObject(layer) {}

KeyCommands& KeyCommands::of(QWidget* layer) {
    if (KeyCommands* existing = find(layer)) return *existing;
    return *new KeyCommands(layer);
}

KeyCommands* KeyCommands::find(const QWidget* layer) {
    // Only direct children count, so a nested layer's commands never answer for its parent.
    return layer ? layer->findChild<KeyCommands*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget* KeyCommands::frontmostLayer(QWidget* root) {
    if (!root || root->isHidden()) return nullptr;
    // Children are listed bottom to top.
    const QObjectList& children = root->children();
    // The walk runs in reverse, so the topmost visible descendant wins; separate windows are
    // skipped, and a hidden subtree yields nothing.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* child = qobject_cast<QWidget*>(*it); child && !child->isWindow())
            if (QWidget* layer = frontmostLayer(child)) return layer;
    // No child layer lies in front, so root itself is the layer if it has commands.
    return find(root) ? root : nullptr;
}

void KeyCommands::add(QKeyCombination key, std::function<void()> action, Typing typing) {
    std::erase_if(commands_, [key](const Command& c) { return c.key == key; });
    commands_.push_back({key, std::move(action), typing});
}

void KeyCommands::addDefault(QKeyCombination key, std::function<void()> action) {
    if (std::none_of(commands_.begin(), commands_.end(), [key](const Command& c) { return c.key == key; }))
        commands_.push_back({key, std::move(action), Typing::Yields});
}

QKeyCombination KeyCommands::keyOf(const QKeyEvent& event) {
    // Enter from the keypad is matched as Return, so one command serves both keys.
    const auto key = event.key() == Qt::Key_Enter ? Qt::Key_Return : static_cast<Qt::Key>(event.key());
    return QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, key);
}

const KeyCommands::Command* KeyCommands::command(const QKeyEvent& event) const {
    const QKeyCombination key = keyOf(event);
    const auto found =
        std::find_if(commands_.begin(), commands_.end(), [key](const Command& c) { return c.key == key; });
    return found == commands_.end() ? nullptr : &*found;
}

bool KeyCommands::answers(const QKeyEvent& event) const { return command(event) != nullptr; }

bool KeyCommands::run(const QKeyEvent& event, bool typingWantsKey) const {
    const Command* found = command(event);
    // A Yields command steps aside when a focused text field wants the key, while Overrides runs
    // regardless; false tells the caller the key went unhandled.
    if (!found || (typingWantsKey && found->typing == Typing::Yields)) return false;
    // A copy: the action may take the layer, and these commands, away.
    const std::function<void()> action = found->action;
    if (action) action();
    return true;
}

}  // namespace tolvane::toolkit
