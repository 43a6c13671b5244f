/*
 * Implements the recording leaf. draw records the position and the context's current clip, then
 * fills the leaf's rectangle with rgb. drawClipped lets the base class draw and then marks the
 * newest draw record with its clip argument. Each input and focus override appends an Event and
 * returns its answer flag, and idle counts calls. Hooks run after the recording, so a hook already
 * sees its own call logged.
 */
#include "tests/support/ui/widgets/RecordingLeaf.h"

namespace tarn::test {

RecordingLeaf::RecordingLeaf(int x, int y, int width, int height, uint32_t colour) : rgb(colour)
{
    setBounds(x, y, width, height);
}

RecordingLeaf::~RecordingLeaf()
{
    // A test points deletions at its own counter to learn that the leaf was destroyed; a null
    // pointer is skipped.
    if (deletions != nullptr)
        ++*deletions;
}

void RecordingLeaf::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    Draw record;
    record.x = atX;
    record.y = atY;
    context->getClipRect(record.clip);
    draws.push_back(record);
    // rgb is 0xRRGGBB split into bytes: 0x305070 gives red 0x30, green 0x50, blue 0x70.
    context->setFillColor(VSTGUI::MakeCColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff));
    // The far corner is width - 1 and height - 1 past the origin: a 10 x 4 leaf at (5, 2) gives
    // CRect(5, 2, 14, 5).
    context->fillRect(VSTGUI::CRect(atX, atY, atX + width - 1, atY + height - 1));
    if (onDraw)
        onDraw();
}

void RecordingLeaf::drawClipped(VSTGUI::CDrawContext* context, int atX, int atY, const VSTGUI::CRect& clip)
{
    AComponent::drawClipped(context, atX, atY, clip);
    // draws must not be empty here; whichever record is newest gets marked.
    draws.back().clipped = true;
    draws.back().clipArg = clip;
}

void RecordingLeaf::idle()
{
    ++idles;
    if (onIdle)
        onIdle();
}

void RecordingLeaf::focusGained()
{
    AComponent::focusGained();
    events.push_back({"focusGained"});
}

void RecordingLeaf::focusLost()
{
    AComponent::focusLost();
    events.push_back({"focusLost"});
}

bool RecordingLeaf::mouseMoved(int mx, int my)
{
    events.push_back({"moved", mx, my});
    return answerMove;
}

bool RecordingLeaf::mouseDragged(int mx, int my, int buttons)
{
    events.push_back({"dragged", mx, my, buttons});
    return answerDrag;
}

bool RecordingLeaf::mouseDown(int mx, int my, int buttons)
{
    events.push_back({"down", mx, my, buttons});
    if (onMouseDown)
        onMouseDown();
    return answerDown;
}

bool RecordingLeaf::mouseUp(int mx, int my, int buttons)
{
    events.push_back({"up", mx, my, buttons});
    return answerUp;
}

bool RecordingLeaf::mouseExited()
{
    events.push_back({"exited"});
    // Always answers true; there is no flag for exits.
    return true;
}

bool RecordingLeaf::mouseWheel(int mx, int my, float distance)
{
    events.push_back({"wheel", mx, my, 0, distance});
    return answerWheel;
}

bool RecordingLeaf::keyDown(const VSTGUI::VstKeyCode& key)
{
    // Only the key's character is kept, in x.
    events.push_back({"key", key.character});
    return answerKey;
}

bool RecordingLeaf::keyUp(const VSTGUI::VstKeyCode& key)
{
    events.push_back({"keyUp", key.character});
    // Shares answerKey with keyDown, which is false by default, so keys pass on unless a test says
    // otherwise.
    return answerKey;
}

void RecordingLeaf::framePositionChanged(int windowX, int windowY, AFrame*)
{
    events.push_back({"framePosition", windowX, windowY});
}

std::vector<RecordingLeaf::Event> RecordingLeaf::eventsOf(const std::string& kind) const
{
    std::vector<Event> found;
    for (const Event& event : events)
        if (event.kind == kind)
            found.push_back(event);
    return found;
}

int RecordingLeaf::countOf(const std::string& kind) const { return static_cast<int>(eventsOf(kind).size()); }

// Only the records are reset; the answer flags, hooks, rgb and deletions pointer stay.
void RecordingLeaf::clearRecords()
{
    draws.clear();
    events.clear();
    idles = 0;
}

} // namespace tarn::test
