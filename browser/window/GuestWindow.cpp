/*
 * Ties a window to the host window of its owner's editor. Then, for overEditor or byEditorCorner,
 * it moves the window by the editor's current screen area and keeps it inside that display's user
 * area.
 */
#include "browser/window/GuestWindow.h"

#include "platform/vstgui/x11/HostWindowTie.h"
#include "presets/prompts/PromptOwner.h"

namespace tarn {

void GuestWindow::tie(juce::Component& window, const PromptOwner* owner, const juce::String& title, Place place)
{
    VSTGUI::HostWindowTie::tie(window, owner != nullptr ? owner->transientParent() : 0, title.toStdString());
    PromptOwner::Area editor;
    if (owner == nullptr || place == Place::keep || !owner->screenArea(editor))
        return;
    const juce::Rectangle<int> editorArea(editor.x, editor.y, editor.width, editor.height);
    juce::Rectangle<int> bounds = window.getBounds();
    // Example: an editor at (300, 200) puts a byEditorCorner window's top-left at (320, 250).
    if (place == Place::overEditor)
        bounds.setCentre(editorArea.getCentre());
    else
        bounds.setPosition(editorArea.getPosition().translated(kCornerLeft, kCornerTop));
    // When no display is found for the editor, the position is left unconstrained.
    if (const juce::Displays::Display* display =
            juce::Desktop::getInstance().getDisplays().getDisplayForRect(editorArea))
        bounds = bounds.constrainedWithin(display->userArea);
    window.setTopLeftPosition(bounds.getPosition());
}

} // namespace tarn
