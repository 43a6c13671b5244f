/*
 * Lets the user edit a field's text in place and keeps the edited string as UTF-8 bytes, with the
 * caret and the selection anchor as byte offsets that only ever land on character boundaries. A
 * click or takeFocus copies the shown (or separately given editable) text into editText. Keys then
 * change editText, caret and anchor through moveCaret, eraseSelection and insert. endEdit either
 * copies editText back into text and notifies the listener, or drops it. Drawing and hit-testing
 * share columnOf, which measures prefixes of editText in the control's font and alignment, so the
 * caret is drawn where caretAt would place it.
 */
#include "platform/vstgui/controls/CTextEdit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

#include "platform/vstgui/drawing/CDrawContext.h"
#include "platform/vstgui/fonts/FontFaces.h"
#include "platform/vstgui/fonts/TextEncoding.h"
#include "platform/vstgui/frame/CFrame.h"

namespace VSTGUI {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx; a caret must never stop before one.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The UTF-8 bytes of one character.
std::string utf8Of(uint32_t c)
{
    // Encodes a code point as one to four bytes. For example é (0xE9) gives 0xC3 0xA9. Values of
    // 0x110000 or more give an empty string, so nothing is inserted.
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

// Matches the inset that editArea applies, so the edited text sits where the drawn text does.
constexpr CCoord kTextInset = 2; // pixels between the field's edge and an edited text
// The selection behind the edited text.
constexpr CColor kSelectionColour{70, 96, 140, 255};

// Pasted text on one line of printable characters: line breaks and other
// control characters go.
std::string singleLine(const std::string& bytes)
{
    // Bytes of 128 and up pass the test after the unsigned cast, so multi-byte UTF-8 characters
    // survive whole.
    std::string line;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 32 && c != 127)
            line += c;
    return line;
}

} // namespace

CTextEdit::CTextEdit(const CRect& rect, CControlListener* editListener, int32_t editTag, const char* initialText,
                     CBitmap* bitmap, int32_t)
    : CParamDisplay(rect, editListener, editTag, bitmap), text(initialText != nullptr ? initialText : "")
{
    // Without this the frame would not route keys to the field.
    setWantsFocus(true);
}

void CTextEdit::setText(const char* newText, const char* editable)
{
    // The editable text is stored even when the shown text is unchanged, so the next edit starts
    // from the new value.
    separateEditable = editable != nullptr;
    editableText = editable != nullptr ? editable : "";
    const std::string value = newText != nullptr ? newText : "";
    // An unchanged value returns early and causes no redraw. An edit in progress works on editText
    // and is not touched in either case.
    if (value == text)
        return;
    text = value;
    setDirty(true);
}

std::string CTextEdit::getSelectedText() const
{
    // The anchor may lie on either side of the caret, so the selection runs from the smaller to
    // the larger offset.
    const size_t from = std::min(anchor, caret);
    return editText.substr(from, std::max(anchor, caret) - from);
}

CRect CTextEdit::editArea() const
{
    CRect inner = size;
    inner.inset(kTextInset, 0);
    return inner;
}

CCoord CTextEdit::widthOf(const std::string& bytes) const
{
    if (bytes.empty() || !FontFaces::available())
        return 0;
    // As the drawing context measures.
    const CFontRef font = getFont();
    return juce::roundToInt(
        FontFaces::font(font->getSize(), font->getStyle()).getStringWidthFloat(TextEncoding::decode(bytes)));
}

// Returns the pixel column of the boundary before byte at. For centred text the line starts at
// left + (width - textWidth) / 2. With an inner width of 100 and a text 40 wide, the start is left
// + 30, and the prefix width is added to that.
CCoord CTextEdit::columnOf(size_t at) const
{
    const CRect inner = editArea();
    const CCoord start = getHoriAlign() == kLeftText    ? inner.left
                         : getHoriAlign() == kRightText ? inner.right - widthOf(editText)
                                                        : inner.left + (inner.getWidth() - widthOf(editText)) / 2;
    return start + widthOf(editText.substr(0, at));
}

// A linear scan that compares x with the middle of each character. If a character spans columns 10
// to 18, a click at 13 falls before it (13 < 14) and a click at 15 falls after it.
size_t CTextEdit::caretAt(CCoord x) const
{
    // Before the first character whose middle lies right of x.
    size_t at = 0;
    while (at < editText.size())
    {
        const size_t next = nextBoundary(at);
        if (x < (columnOf(at) + columnOf(next)) / 2)
            break;
        at = next;
    }
    return at;
}

void CTextEdit::draw(CDrawContext* context)
{
    drawBackground(context);
    // Outside an edit, the shown text is drawn across the whole control, as a parameter display
    // would draw it.
    if (!editing)
    {
        drawText(context, text.c_str(), size);
        return;
    }
    // The edited text in its place, the selection behind it and a caret, so
    // the user sees where the keys go.
    if (hasSelection())
    {
        // The fill goes first so that the text is drawn over the selection.
        context->setFillColor(kSelectionColour);
        context->fillRect(
            CRect(columnOf(std::min(anchor, caret)), size.top + 3, columnOf(std::max(anchor, caret)), size.bottom - 4));
    }
    drawText(context, editText.c_str(), editArea());
    // A one-pixel vertical line in the font colour, inset from the top and bottom edges.
    const CCoord x = columnOf(caret);
    context->setFrameColor(getFontColor());
    context->setLineWidth(1);
    context->moveTo(CPoint(x, size.top + 4));
    context->lineTo(CPoint(x, size.bottom - 5));
}

CMouseEventResult CTextEdit::onMouseDown(const CPoint& where, int32_t buttons)
{
    // Only the left button starts an edit or moves the caret; other buttons are left to other
    // handlers.
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    // A click during an edit only moves the caret. The result asks for no move events, so dragging
    // does not select.
    if (editing || takeFocus())
        moveCaret(caretAt(where.h), false);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool CTextEdit::takeFocus()
{
    CFrame* frame = getFrame();
    if (frame == nullptr)
        return false;
    // editText, caret and editing are all set before the frame is asked to move the focus, so the
    // edit is complete once the keys arrive.
    editText = separateEditable ? editableText : text;
    caret = anchor = editText.size();
    editing = true;
    cancelling = false;
    setDirty(true);
    frame->setFocusView(this); // which gives the window the keyboard
    return true;
}

void CTextEdit::looseFocus()
{
    // Reached both from the Return/Escape path and when focus moves elsewhere. The cancelling flag
    // decides between keeping and dropping the typed text.
    if (editing)
        endEdit(!cancelling);
}

void CTextEdit::endEdit(bool keep)
{
    editing = false;
    cancelling = false;
    setDirty(true);
    if (!keep)
        return;
    // Only a kept edit replaces text and calls valueChanged. A cancelled edit leaves text as it
    // was, which restores the shown value.
    text = editText;
    valueChanged();
}

int32_t CTextEdit::onKeyDown(VstKeyCode& key)
{
    // Returns 1 for keys the field consumes and -1 for keys it leaves alone. No key is consumed
    // outside an edit.
    if (!editing)
        return -1;
    const bool shift = (key.modifier & vst::MODIFIER_SHIFT) != 0;
    const bool control = (key.modifier & vst::MODIFIER_CONTROL) != 0;
    switch (key.virt)
    {
    case vst::VKEY_RETURN:
    case vst::VKEY_ESCAPE:
        // The flag must be set before focus is cleared, because looseFocus reads it to choose
        // between keeping and dropping the edit.
        cancelling = key.virt == vst::VKEY_ESCAPE;
        if (CFrame* frame = getFrame(); frame != nullptr && frame->getFocusView() == this)
            frame->setFocusView(nullptr); // ends the edit through looseFocus
        else
            endEdit(!cancelling);
        return 1;
    case vst::VKEY_BACK:
        // With no selection, Backspace selects the previous character and erases that. For "aé"
        // (bytes 61 C3 A9) with the caret at 3, previousBoundary skips the A9 byte and stops at 1,
        // so both bytes of é go.
        if (!eraseSelection() && caret > 0)
        {
            anchor = previousBoundary(caret);
            eraseSelection();
        }
        return 1;
    case vst::VKEY_DELETE:
        if (!eraseSelection() && caret < editText.size())
        {
            anchor = nextBoundary(caret);
            eraseSelection();
        }
        return 1;
    case vst::VKEY_HOME: moveCaret(0, shift); return 1;
    case vst::VKEY_END: moveCaret(editText.size(), shift); return 1;
    case vst::VKEY_LEFT:
        // Without shift a selection collapses to its start.
        moveCaret(hasSelection() && !shift ? std::min(anchor, caret) : previousBoundary(caret), shift);
        return 1;
    case vst::VKEY_RIGHT:
        moveCaret(hasSelection() && !shift ? std::max(anchor, caret) : nextBoundary(caret), shift);
        return 1;
    case 0:
    case vst::VKEY_SPACE:
    {
        uint32_t c = static_cast<uint32_t>(key.character);
        // Ctrl+Alt is excluded so that characters typed with AltGr-style combinations reach the
        // typing path below.
        if (control && (key.modifier & vst::MODIFIER_ALTERNATE) == 0)
        {
            switch (c)
            {
            case 'a':
                // The anchor is fixed at 0 and the caret is extended to the end, which selects
                // everything.
                anchor = 0;
                moveCaret(editText.size(), true);
                return 1;
            case 'c': copySelection(); return 1;
            case 'x':
                copySelection();
                eraseSelection();
                return 1;
            case 'v': paste(); return 1;
            default: return -1;
            }
        }
        // Control characters, DEL and any leftover Ctrl or Alt chord insert nothing.
        if (c < 32 || c == 127 || control || (key.modifier & vst::MODIFIER_ALTERNATE) != 0)
            return -1;
        // Keys arrive as lower-case letters with the shift bit beside them.
        if (shift && c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        insert(utf8Of(c));
        return 1;
    }
    default: return -1;
    }
}

size_t CTextEdit::previousBoundary(size_t at) const
{
    // At offset 0 the caret stays put, and the loop also stops at 0, so a run of stray
    // continuation bytes cannot push it below the start.
    if (at == 0)
        return 0;
    --at;
    while (at > 0 && isContinuationByte(editText[at]))
        --at;
    return at;
}

size_t CTextEdit::nextBoundary(size_t at) const
{
    // At the end of the text the caret stays there. Otherwise it skips the lead byte and its
    // continuation bytes.
    if (at >= editText.size())
        return editText.size();
    ++at;
    while (at < editText.size() && isContinuationByte(editText[at]))
        ++at;
    return at;
}

void CTextEdit::moveCaret(size_t to, bool extend)
{
    // Clamping keeps the caret inside editText even when the requested offset is larger.
    caret = std::min(to, editText.size());
    if (!extend)
        anchor = caret;
    setDirty(true);
}

bool CTextEdit::eraseSelection()
{
    if (!hasSelection())
        return false;
    const size_t from = std::min(anchor, caret);
    editText.erase(from, std::max(anchor, caret) - from);
    // Both ends collapse to the start of the removed range, so the caret sits where the selection
    // was.
    caret = anchor = from;
    setDirty(true);
    return true;
}

void CTextEdit::insert(const std::string& bytes)
{
    // Typing over a selection replaces it. After the erase, caret is the insertion point.
    eraseSelection();
    editText.insert(caret, bytes);
    caret += bytes.size();
    anchor = caret;
    setDirty(true);
}

void CTextEdit::copySelection()
{
    if (hasSelection())
        juce::SystemClipboard::copyTextToClipboard(TextEncoding::decode(getSelectedText()));
}

void CTextEdit::paste()
{
    // Line breaks and control characters are stripped, because the field holds one line.
    const std::string pasted = singleLine(juce::SystemClipboard::getTextFromClipboard().toStdString());
    // An empty paste still runs when there is a selection, so pasting nothing removes the selected
    // text.
    if (!pasted.empty() || hasSelection())
        insert(pasted);
}

} // namespace VSTGUI
