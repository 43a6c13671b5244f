/*
 * Edits the field's UTF-8 text in place. takeFocus copies the shown text into editText and puts
 * the caret at its end. Keys then insert or erase whole UTF-8 sequences at the caret's byte
 * position and move it over them. Return or Escape, or a loss of focus, reaches endEdit, which
 * either copies editText back into text and calls valueChanged, or discards it. The cancelling
 * flag carries Escape through the frame's focus change into looseFocus.
 */
#include "platform/vstgui/CTextEdit.h"

#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFrame.h"

namespace VSTGUI {

namespace {

// A byte of the form 10xxxxxx, which continues a multi-byte character; caret moves and erasures
// step over these.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The UTF-8 bytes of one character.
std::string utf8Of(uint32_t c)
{
    // Encodes one code point as UTF-8: é (0xE9) gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9. A
    // value of 0x110000 or more gives an empty string.
    std::string out;
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x110000)
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

constexpr CCoord kTextInset = 2; // pixels between the field's edge and an edited text

} // namespace

CTextEdit::CTextEdit(const CRect& rect, CControlListener* editListener, int32_t editTag, const char* initialText,
                     CBitmap* bitmap, int32_t)
    : CParamDisplay(rect, editListener, editTag, bitmap), text(initialText != nullptr ? initialText : "")
{
    setWantsFocus(true);
}

void CTextEdit::setText(const char* newText)
{
    const std::string value = newText != nullptr ? newText : "";
    // An unchanged text skips the redraw. editText is never touched here, so an edit in progress
    // is unaffected.
    if (value == text)
        return;
    text = value;
    setDirty(true);
}

void CTextEdit::draw(CDrawContext* context)
{
    drawBackground(context);
    if (!editing)
    {
        drawText(context, text.c_str(), size);
        return;
    }
    // The edited text sits at the left with a caret after the typed part, so
    // the user sees where the keys go.
    CRect inner = size;
    inner.inset(kTextInset, 0);
    const CHoriTxtAlign align = getHoriAlign();
    // The alignment is switched to left only for this call and then restored, so the shown text
    // keeps its own alignment.
    setHoriAlign(kLeftText);
    drawText(context, editText.c_str(), inner);
    setHoriAlign(align);
    // The font is set on the context so that getStringWidth measures the typed part in the field's
    // font.
    context->setFont(getFont());
    const std::string before = editText.substr(0, caret);
    const CCoord x = inner.left + context->getStringWidth(before.c_str());
    context->setFrameColor(getFontColor());
    context->setLineWidth(1);
    context->moveTo(CPoint(x, size.top + 4));
    context->lineTo(CPoint(x, size.bottom - 5));
}

CMouseEventResult CTextEdit::onMouseDown(const CPoint&, int32_t buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    // A click during an edit does not restart it, so the typed text and the caret stay as they
    // are.
    if (!editing)
        takeFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool CTextEdit::takeFocus()
{
    CFrame* frame = getFrame();
    if (frame == nullptr)
        return false;
    // The edit works on a copy, so Escape can drop it and leave text untouched.
    editText = text;
    caret = editText.size();
    editing = true;
    cancelling = false;
    setDirty(true);
    frame->setFocusView(this);
    frame->focusWindow();
    return true;
}

void CTextEdit::looseFocus()
{
    if (editing)
        endEdit(!cancelling);
}

void CTextEdit::endEdit(bool keep)
{
    // The flags are cleared before valueChanged, so a listener called from it sees the field no
    // longer editing.
    editing = false;
    cancelling = false;
    setDirty(true);
    if (!keep)
        return;
    text = editText;
    valueChanged();
}

int32_t CTextEdit::onKeyDown(VstKeyCode& key)
{
    if (!editing)
        return -1;
    switch (key.virt)
    {
    case vst::VKEY_RETURN:
    case vst::VKEY_ESCAPE:
        // cancelling must be set before the focus is dropped, because looseFocus reads it to
        // decide whether to keep the text.
        cancelling = key.virt == vst::VKEY_ESCAPE;
        if (CFrame* frame = getFrame(); frame != nullptr && frame->getFocusView() == this)
            frame->setFocusView(nullptr); // ends the edit through looseFocus
        else
            endEdit(!cancelling);
        return 1;
    case vst::VKEY_BACK: eraseBefore(); return 1;
    case vst::VKEY_DELETE: eraseAfter(); return 1;
    case vst::VKEY_HOME: caret = 0; break;
    case vst::VKEY_END: caret = editText.size(); break;
    case vst::VKEY_LEFT:
        // Steps back one byte and keeps going while it lands on a continuation byte. In "aé" (61
        // C3 A9), caret 3 goes to 2 (A9) and then to 1 (C3).
        while (caret > 0 && isContinuationByte(editText[--caret]))
        {}
        break;
    case vst::VKEY_RIGHT:
        // At the end, editText[size()] is the string's terminating null, which ends the loop.
        // Caret 1 in "aé" goes to 2 (A9) and then to 3.
        while (caret < editText.size() && isContinuationByte(editText[++caret]))
        {}
        break;
    case 0:
    case vst::VKEY_SPACE:
    {
        uint32_t c = static_cast<uint32_t>(key.character);
        // A return of -1 reports the key as not taken: controls, DEL, and keys held with Control
        // or Alt are not typed into the field.
        if (c < 32 || c == 127 || (key.modifier & (vst::MODIFIER_CONTROL | vst::MODIFIER_ALTERNATE)) != 0)
            return -1;
        // Keys arrive as lower-case letters with the shift bit beside them.
        if ((key.modifier & vst::MODIFIER_SHIFT) != 0 && c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        insert(utf8Of(c));
        return 1;
    }
    default: return -1;
    }
    setDirty(true);
    return 1;
}

void CTextEdit::insert(const std::string& bytes)
{
    editText.insert(caret, bytes);
    caret += bytes.size();
    setDirty(true);
}

void CTextEdit::eraseBefore()
{
    if (caret == 0)
        return;
    size_t start = caret - 1;
    // Backs up to the lead byte of the character before the caret. With caret 3 in "aé", start
    // goes from 2 to 1, and two bytes are erased.
    while (start > 0 && isContinuationByte(editText[start]))
        --start;
    editText.erase(start, caret - start);
    caret = start;
    setDirty(true);
}

void CTextEdit::eraseAfter()
{
    if (caret >= editText.size())
        return;
    size_t end = caret + 1;
    // Extends over the continuation bytes of the character after the caret, so a multi-byte
    // character is removed whole.
    while (end < editText.size() && isContinuationByte(editText[end]))
        ++end;
    editText.erase(caret, end - caret);
    setDirty(true);
}

} // namespace VSTGUI
