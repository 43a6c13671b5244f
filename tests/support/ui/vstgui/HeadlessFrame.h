// A frame without a window, of the given size: it draws into its image, which
// tests probe. The frame is forgotten with this object.
#pragma once

#include <cstdint>

#include "platform/vstgui/frame/CFrame.h"
#include "tests/support/soundmap/ImageProbe.h"

namespace tarn::test {

struct HeadlessFrame
{
    HeadlessFrame(int width, int height)
        : frame(new VSTGUI::CFrame(VSTGUI::CRect(0, 0, width, height), nullptr, nullptr))
    {}
    ~HeadlessFrame() { frame->forget(); }
    HeadlessFrame(const HeadlessFrame&) = delete;
    HeadlessFrame& operator=(const HeadlessFrame&) = delete;

    const juce::Image& image() const { return frame->getImage(); }
    uint32_t at(int x, int y) const { return ImageProbe::rgbAt(frame->getImage(), x, y); }

    VSTGUI::CFrame* frame;
};

} // namespace tarn::test
