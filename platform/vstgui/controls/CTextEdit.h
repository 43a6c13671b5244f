// A text field that the user edits in place: a left click starts the edit
// (the field takes the frame's keys and shows a caret where the click was),
// Return or the loss of the focus (a click elsewhere, another view taking
// the keys) ends it, keeps the new text and tells the listener; Escape ends
// it and restores the text it had. While editing: the arrows, Home and End
// move the caret (with shift they extend the selection), Ctrl+A selects all,
// typing, Backspace and Delete replace or remove the selection, Ctrl+C,
// Ctrl+X and Ctrl+V copy, cut and paste through the system clipboard (the X
// clipboard). The text is UTF-8. Shown as a parameter display: its
// background, then the text in its font and colour; an edit keeps the
// text's alignment and shows the selection behind it.
// Threads: the UI thread only.
#pragma once

#include <string>

#include "platform/vstgui/controls/CParamDisplay.h"

namespace VSTGUI {

class CTextEdit : public CParamDisplay
{
public:
    CTextEdit(const CRect& size, CControlListener* listener, int32_t tag, const char* text = nullptr,
              CBitmap* background = nullptr, int32_t style = 0);

    // Sets the shown text; an edit in progress is left as it is. An edit
    // starts from `editable` when it is given (a mark shown before a name is
    // not edited), else from the shown text.
    void setText(const char* text, const char* editable = nullptr);
    const char* getText() const { return text.c_str(); }

    bool isEditing() const { return editing; }
    // While editing: the text being typed, the caret's byte position in it
    // and the selection, the bytes between the anchor and the caret.
    const std::string& getEditText() const { return editText; }
    size_t getCaret() const { return caret; }
    std::string getSelectedText() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    // Starts the edit (the frame gives this field its keys) with the caret
    // after the text; false when the field is not in a frame.
    bool takeFocus() override;
    // Ends the edit, keeping the typed text (unless Escape ended it).
    void looseFocus() override;

private:
    void endEdit(bool keep);
    // The caret's next place one character to the left or right.
    size_t previousBoundary(size_t at) const;
    size_t nextBoundary(size_t at) const;
    // Moves the caret; with `extend` the anchor stays, else it follows.
    void moveCaret(size_t to, bool extend);
    bool hasSelection() const { return anchor != caret; }
    // Removes the selected bytes; false when nothing was selected.
    bool eraseSelection();
    // Replaces the selection with `bytes` (the caret after them).
    void insert(const std::string& bytes);
    // Clipboard keys (c, x, v with control held).
    void copySelection();
    void paste();
    // Where the edited text lies (aligned as the shown text), the column of
    // the boundary before byte `at`, and the boundary a click at column x
    // lands on.
    CRect editArea() const;
    CCoord columnOf(size_t at) const;
    size_t caretAt(CCoord x) const;
    CCoord widthOf(const std::string& bytes) const;

    std::string text;
    std::string editableText;
    bool separateEditable = false;
    std::string editText;
    size_t caret = 0;
    size_t anchor = 0;
    bool editing = false;
    bool cancelling = false;
};

} // namespace VSTGUI
