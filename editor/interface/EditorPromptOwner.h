// The editor of a frame's widgets as the owner of the prompts they open: the
// panels and the top bar reach it through their frame.
// Threads: the UI thread only.
#pragma once

namespace VSTGUI {
class CFrame;
}

namespace tarn {
class PromptOwner;
}

class EditorPromptOwner
{
public:
    // The prompts' owner of `frame`'s editor (null for a frame without one,
    // or for no frame).
    static tarn::PromptOwner* of(const VSTGUI::CFrame* frame);
};
