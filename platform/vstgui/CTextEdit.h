// A text field that the user edits in place: a left click starts the edit
// (the field takes the frame's keys and shows a caret), Return or the loss
// of the focus (a click elsewhere, another view taking the keys) ends it,
// keeps the new text and tells the listener; Escape ends it and restores
// the text it had. The text is UTF-8. Shown as a parameter display: its
// background, then the text in its font and colour.
// Threads: the UI thread only.
#pragma once

#include <string>

#include "platform/vstgui/CParamDisplay.h"

namespace VSTGUI {

class CTextEdit : public CParamDisplay
{
public:
    CTextEdit(const CRect& size, CControlListener* listener, int32_t tag, const char* text = nullptr,
              CBitmap* background = nullptr, int32_t style = 0);

    // Sets the shown text; an edit in progress is left as it is.
    void setText(const char* text);
    const char* getText() const { return text.c_str(); }

    bool isEditing() const { return editing; }
    // While editing: the text being typed and the caret's byte position in it.
    const std::string& getEditText() const { return editText; }
    size_t getCaret() const { return caret; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    // Starts the edit (the frame gives this field its keys); false when the
    // field is not in a frame.
    bool takeFocus() override;
    // Ends the edit, keeping the typed text (unless Escape ended it).
    void looseFocus() override;

private:
    void endEdit(bool keep);
    void insert(const std::string& bytes);
    void eraseBefore();
    void eraseAfter();

    std::string text;
    std::string editText;
    size_t caret = 0;
    bool editing = false;
    bool cancelling = false;
};

} // namespace VSTGUI
