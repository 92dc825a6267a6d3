#pragma once

#include "plugins/widget.h"

#include <libQuend/gui/button.h>

#include <QObject>
#include <QPointer>

class QPushButton;

namespace Gui {

/// A push button for plugins; a click runs the plugin's click callable, when it set one.
class Button : public QObject, public Gui::Widget, public libQuend::Gui::Button
{
    Q_OBJECT

public:
    Button();
    ~Button() override;

    void setCaption(std::string caption) override;
    QWidget* getQtWidget() const override;

public slots:
    void clicked();

private:
    // Guarded: a plugin window takes the push button with it when it goes first.
    QPointer<QPushButton> m_button;
    // Set while the click callable runs: a callable may give back this button (or its
    // window), and must not be deleted under its own feet.
    bool* m_destroyedWhileClicking = nullptr;
};

} // namespace Gui
