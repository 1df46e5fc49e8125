#pragma once

#include <QKeyCombination>
#include <QObject>
#include <functional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace tolvane::toolkit {

// The keys one layer of the window answers: a screen, a presented or pushed
// screen, a sheet, a menu, a card. A widget becomes a layer by having
// commands; the window hands each key to the frontmost visible layer alone,
// so a key never reaches what lies under a sheet or a presented screen.
// Escape is the layer's way out and does what its ✕ or a tap beside it does.
class KeyCommands : public QObject {
    Q_OBJECT
public:
    // Whether a command waits for a focused text field to take the key first
    // (Return in a description adds a line) or comes before it.
    enum class Typing { Yields, Overrides };

    // The commands of `layer`, made on first use; they go with the widget.
    static KeyCommands& of(QWidget* layer);
    static KeyCommands* find(const QWidget* layer);

    // The frontmost visible layer in `root`, itself included: the topmost
    // widget with commands, children lying over their parent.
    static QWidget* frontmostLayer(QWidget* root);

    // Replaces what the key did on this layer.
    void add(QKeyCombination key, std::function<void()> action, Typing typing = Typing::Yields);
    // Adds the key unless the layer already answers it: how a container gives
    // a screen its way out without overriding the screen's own.
    void addDefault(QKeyCombination key, std::function<void()> action);

    // Runs the key's command when the layer answers it and typing does not keep it.
    bool run(const QKeyEvent& event, bool typingWantsKey) const;
    bool answers(const QKeyEvent& event) const;

    // The key of an event, with Enter counted as Return and keypad marks dropped.
    static QKeyCombination keyOf(const QKeyEvent& event);

private:
    explicit KeyCommands(QWidget* layer);

    struct Command {
        QKeyCombination key;
        std::function<void()> action;
        Typing typing;
    };
    const Command* command(const QKeyEvent& event) const;

    std::vector<Command> commands_;
};

}  // namespace tolvane::toolkit
